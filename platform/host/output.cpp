/*
 * Gathers terminal bytes in one fixed buffer and writes them to the descriptor that
 * output_set_descriptor named. Callers either append with output_put, which sends whenever the
 * buffer fills, or write straight at output_end within output_room and count the bytes with
 * output_added. output_send empties the buffer before it writes, so a send that fails also
 * discards what was left. Each write runs with SIGPIPE blocked, so a closed reader shows up as a
 * failed send.
 */
#include "output.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

struct Output {
  int descriptor;
  OutputStall stall;
  unsigned length;
  char bytes[output_capacity];
};

Output output = {-1, nullptr, 0, {}};

// A write to a pipe with no reader fails with EPIPE instead of ending the program with
// SIGPIPE: the program's own exit code says how the run went. A SIGPIPE that was already
// pending, sent by someone else, stays.
ssize_t write_without_sigpipe(int descriptor, const char* bytes, unsigned length) {
  sigset_t pipe_signal, previous, pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_signal, &previous);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE);
  const ssize_t written = write(descriptor, bytes, length);
  if (written < 0 && errno == EPIPE && !was_pending) {
    const int saved_errno = errno;
    const struct timespec no_wait = {0, 0};
    // With a zero timeout, takes the SIGPIPE this write raised, so that restoring the mask does
    // not deliver it. errno is saved because sigtimedwait may change it.
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
    errno = saved_errno;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return written;
}

bool wait_until_writable(int descriptor) {
  struct pollfd watched = {descriptor, POLLOUT, 0};
  // EINTR counts as writable, so the send loop tries the write again.
  return poll(&watched, 1, -1) >= 0 || errno == EINTR;
}

}  // namespace

bool output_send() {
  const int descriptor = output.descriptor;
  const OutputStall stall = output.stall;
  const char* bytes = output.bytes;
  unsigned left = output.length;
  output.length = 0;
  while (left != 0) {
    const ssize_t written = write_without_sigpipe(descriptor, bytes, left);
    if (written > 0) {
      bytes += written;
      left -= static_cast<unsigned>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    const bool stalled = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (!stalled) return false;
    // A stall handler that returns false means the rest is no longer wanted, and the send reports
    // failure.
    if (!(stall != nullptr ? stall(descriptor) : wait_until_writable(descriptor))) return false;
  }
  return true;
}

void output_set_descriptor(int descriptor, OutputStall stall) {
  output.descriptor = descriptor;
  output.stall = stall;
}

void output_put(const char* bytes, unsigned length) {
  while (length > output_room()) {
    const unsigned part = output_room();
    memcpy(output.bytes + output.length, bytes, part);
    output.length += part;
    bytes += part;
    length -= part;
    output_send();
  }
  memcpy(output.bytes + output.length, bytes, length);
  output.length += length;
}

unsigned output_room() { return output_capacity - output.length; }

char* output_end() { return output.bytes + output.length; }

void output_added(unsigned count) { output.length += count; }
