// Files on the host: POSIX reads into large buffers, lent to the viewer a buffer at a
// time, so that the drawing costs one system call per 128 KiB instead of per byte.
//
// A regular file or a block device is read by a thread of its own, a buffer ahead of the
// drawing: such a read cannot be waited for with poll, and on a stalled mount (NFS, FUSE)
// or in /proc/kmsg it may never return. The drawing's thread meanwhile keeps the screen
// and the keys alive, so that Esc, closing the screen and a break still end the program.
// Pipes, FIFOs, sockets and character devices are read without blocking instead, and
// waited for with poll.

#include "../file.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "file_progress.h"
#include "key_events.h"
#include "run_loop.h"

namespace {

const unsigned buffer_bytes = 128 * 1024;
const unsigned buffer_count = 2;

struct Buffer {
  alignas(64) unsigned char bytes[buffer_bytes];
};

// The reading thread and the drawing pass buffers to each other by number through two
// pipes; what a read gave travels with the buffer.
struct ReadAhead {
  bool running;
  // A buffer's number once filled: reading thread to drawing, read without blocking.
  int filled[2];
  // A buffer's number once the viewer is done with it: drawing to reading thread.
  int emptied[2];
  // What the read into each buffer returned.
  std::atomic<long> got[buffer_count];
  // The buffer lent to the viewer, or -1.
  int lent;
  // The reading thread said the data ended.
  bool ended;
};

struct File {
  bool opened;
  int descriptor;
  bool read_failed;
  ReadAhead ahead;
  Buffer buffers[buffer_count];
};

// All zero, so that the buffers take no room in the program's file.
File file;

FileOpenResult open_failure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return file_not_found;
    case ENAMETOOLONG:
      return file_name_too_long;
    case EISDIR:
      return file_is_directory;
    case EACCES:
    case EPERM:
      return file_access_denied;
    default:
      return file_open_failed;
  }
}

// ---- Pipes, FIFOs and devices, on the drawing's thread.

// Reads what is there; a pipe or device with nothing yet waits for it, while the screen
// stays alive and Esc or closing it can end the wait as the end of the data. A failed
// read ends the data too, and is remembered so that it is not taken for the end.
ssize_t read_some() {
  for (;;) {
    const ssize_t got = read(file.descriptor, file.buffers[0].bytes, buffer_bytes);
    if (got >= 0) return got;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      file.read_failed = true;
      return 0;
    }
    run_loop_wait(file.descriptor);
    if (host_stop_requested()) return 0;
  }
}

// ---- Regular files and block devices, on a thread of their own.

bool move_number(int descriptor, unsigned char* number, bool reading) {
  for (;;) {
    const ssize_t moved = reading ? read(descriptor, number, 1) : write(descriptor, number, 1);
    if (moved == 1) return true;
    if (moved < 0 && errno == EINTR) continue;
    return false;
  }
}

void* read_ahead(void*) {
  ReadAhead& ahead = file.ahead;
  for (;;) {
    unsigned char number;
    if (!move_number(ahead.emptied[0], &number, true)) return nullptr;
    ssize_t got;
    do {
      got = read(file.descriptor, file.buffers[number].bytes, buffer_bytes);
    } while (got < 0 && errno == EINTR);
    ahead.got[number].store(got, std::memory_order_release);
    if (!move_number(ahead.filled[1], &number, false) || got <= 0) return nullptr;
  }
}

// Starts the reading thread with every buffer to fill; false where it cannot be had, and
// the file is then read on the drawing's thread.
bool start_read_ahead() {
  ReadAhead& ahead = file.ahead;
  ahead.lent = -1;
  if (pipe2(ahead.filled, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (pipe2(ahead.emptied, O_CLOEXEC) != 0) return false;
  for (unsigned char number = 0; number < buffer_count; ++number) {
    if (!move_number(ahead.emptied[1], &number, false)) return false;
  }
  // Signals are the drawing thread's: the reading thread is born with all of them blocked.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t reader;
  ahead.running = pthread_create(&reader, &attributes, read_ahead, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ahead.running;
}

// The next buffer the reading thread filled; while its read has not returned, the screen
// stays alive, and Esc, closing it or a break end the wait as the end of the data.
unsigned next_read_ahead(const unsigned char** bytes) {
  ReadAhead& ahead = file.ahead;
  if (ahead.lent >= 0) {
    unsigned char number = static_cast<unsigned char>(ahead.lent);
    ahead.lent = -1;
    if (!move_number(ahead.emptied[1], &number, false)) ahead.ended = true;
  }
  while (!ahead.ended) {
    unsigned char number;
    if (move_number(ahead.filled[0], &number, true)) {
      const long got = ahead.got[number].load(std::memory_order_acquire);
      if (got > 0) {
        ahead.lent = number;
        *bytes = file.buffers[number].bytes;
        return static_cast<unsigned>(got);
      }
      file.read_failed = got < 0;
      break;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    run_loop_wait_for_read(ahead.filled[0]);
    if (host_stop_requested() || host_break_waiting()) break;
  }
  ahead.ended = true;
  return 0;
}

}  // namespace

FileOpenResult file_open(const char* name) {
  file_progress_open(name);
  // A FIFO opens once a writer comes; Ctrl+C cuts that wait short, other signals do not.
  do {
    file.descriptor = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (file.descriptor < 0 && errno == EINTR && !host_break_waiting());
  if (file.descriptor < 0 && errno == EINTR) return file_open_interrupted;
  if (file.descriptor < 0) return open_failure(errno);
  struct stat status;
  if (fstat(file.descriptor, &status) != 0) return file_open_failed;
  if (S_ISDIR(status.st_mode)) {
    close(file.descriptor);
    return file_is_directory;
  }
  const bool regular = S_ISREG(status.st_mode);
  if (regular && status.st_size > 0) {
    file_progress_size(static_cast<unsigned long long>(status.st_size));
  }
  const bool read_ahead = (regular || S_ISBLK(status.st_mode)) && start_read_ahead();
  if (!read_ahead) fcntl(file.descriptor, F_SETFL, fcntl(file.descriptor, F_GETFL) | O_NONBLOCK);
  file.opened = true;
  return file_opened;
}

unsigned file_next_bytes(const unsigned char** bytes) {
  *bytes = file.buffers[0].bytes;
  if (!file.opened) return 0;
  const unsigned got =
      file.ahead.running ? next_read_ahead(bytes) : static_cast<unsigned>(read_some());
  file_progress_read(got);
  return got;
}

bool file_read_failed() { return file.read_failed; }
