// Files on the host: POSIX reads into one large buffer, lent to the viewer a buffer at
// a time, so that the drawing costs one system call per 128 KiB instead of per byte.
//
// A regular file or a block device cannot be waited for with poll, and its read may never
// return (a stalled NFS or FUSE mount, /proc/kmsg). It is read without waiting where the
// data is at hand (RWF_NOWAIT: the page cache, the common case, with no second thread);
// a read that would wait goes to a thread of its own, while the drawing's thread keeps the
// screen and the keys alive, so that Esc, closing the screen and a break still end the
// program. Pipes, FIFOs, sockets and character devices are read without blocking, and
// waited for with poll.

#include "../file.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

#include "error_words.h"
#include "file_progress.h"
#include "key_events.h"
#include "run_loop.h"

namespace {

const unsigned buffer_bytes = 128 * 1024;
const off_t read_ahead_bytes = 4 * 1024 * 1024;

// The reading thread, started the first time a read would wait, takes one read at a time:
// a byte through one pipe asks for it, a byte through the other says it is done.
struct Reader {
  bool started;
  bool failed_to_start;
  int asked[2];
  int done[2];
  // What the read returned, and its errno.
  std::atomic<long> got;
  int error;
  // A read was asked for and its answer not taken yet.
  bool busy;
};

struct File {
  bool opened;
  int descriptor;
  bool read_failed;
  // The system's reason for the last failure, 0 for none.
  int error;
  char error_words[96];
  // A regular file or a block device: read without waiting first, then on the reader.
  bool may_stall;
  // The file system cannot say whether a read would wait (NFS, FUSE, procfs).
  bool no_nowait;
  Reader reader;
  alignas(64) unsigned char buffer[buffer_bytes];
};

// All zero, so that the buffer takes no room in the program's file.
File file;

// The results the viewer words itself; any other reason is the system's (a trailing slash
// after a file's name is ENOTDIR, a socket ENXIO, a loop of links ELOOP).
FileOpenResult open_failure(int error) {
  file.error = error;
  switch (error) {
    case ENOENT:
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
    const ssize_t got = read(file.descriptor, file.buffer, buffer_bytes);
    if (got >= 0) return got;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      file.read_failed = true;
      file.error = errno;
      return 0;
    }
    run_loop_wait(file.descriptor);
    if (host_stop_requested()) return 0;
  }
}

// ---- Regular files and block devices.

bool move_byte(int descriptor, bool reading) {
  char byte = 0;
  for (;;) {
    const ssize_t moved = reading ? read(descriptor, &byte, 1) : write(descriptor, &byte, 1);
    if (moved == 1) return true;
    if (moved < 0 && errno == EINTR) continue;
    return false;
  }
}

void* read_when_asked(void*) {
  Reader& reader = file.reader;
  while (move_byte(reader.asked[0], true)) {
    ssize_t got;
    do {
      got = read(file.descriptor, file.buffer, buffer_bytes);
    } while (got < 0 && errno == EINTR);
    reader.error = got < 0 ? errno : 0;
    const off_t next = lseek(file.descriptor, 0, SEEK_CUR);
    reader.got.store(got, std::memory_order_release);
    if (!move_byte(reader.done[1], false)) break;
    // What was not at hand (a cold file, a sparse file's holes) is asked for further ahead,
    // so that the next reads find it without the thread.
    if (got > 0 && next >= 0)
      posix_fadvise(file.descriptor, next, read_ahead_bytes, POSIX_FADV_WILLNEED);
  }
  return nullptr;
}

// Started once the display is open: a second thread makes SDL's start-up slower.
bool start_reader() {
  Reader& reader = file.reader;
  if (reader.started || reader.failed_to_start) return reader.started;
  reader.failed_to_start = true;
  if (pipe2(reader.asked, O_CLOEXEC) != 0 || pipe2(reader.done, O_CLOEXEC | O_NONBLOCK) != 0) {
    return false;
  }
  // Signals are the drawing thread's: the reader is born with all of them blocked.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  reader.started = pthread_create(&thread, &attributes, read_when_asked, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  reader.failed_to_start = !reader.started;
  return reader.started;
}

// A read that may wait, on the reader; meanwhile the screen stays alive, and Esc, closing
// it or a break end the wait as the end of the data. -1 with errno when it failed.
ssize_t read_on_reader() {
  Reader& reader = file.reader;
  if (!start_reader()) return read(file.descriptor, file.buffer, buffer_bytes);
  if (!reader.busy) {
    if (!move_byte(reader.asked[1], false)) return read(file.descriptor, file.buffer, buffer_bytes);
    reader.busy = true;
  }
  // Most reads that wait, wait for a disk: a moment, spent without the screen's events.
  struct pollfd answer = {reader.done[0], POLLIN, 0};
  poll(&answer, 1, 1);
  for (;;) {
    if (move_byte(reader.done[0], true)) {
      reader.busy = false;
      const ssize_t got = reader.got.load(std::memory_order_acquire);
      if (got < 0) errno = reader.error;
      return got;
    }
    if (host_stop_requested() || host_break_waiting()) return 0;
    run_loop_wait_for_read(reader.done[0]);
    // The read goes on, but its bytes are no longer wanted.
    if (host_stop_requested() || host_break_waiting()) return 0;
  }
}

// The data at hand is read at once; a read that would wait goes to the reader. A failed
// read ends the data and is remembered.
ssize_t read_what_may_stall() {
  for (;;) {
    ssize_t got = -1;
    if (!file.no_nowait) {
      struct iovec into = {file.buffer, buffer_bytes};
      got = preadv2(file.descriptor, &into, 1, -1, RWF_NOWAIT);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EOPNOTSUPP || errno == EINVAL)) file.no_nowait = true;
    }
    if (got < 0 && (file.no_nowait || errno == EAGAIN)) got = read_on_reader();
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    file.read_failed = true;
    file.error = errno;
    return 0;
  }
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
  if (fstat(file.descriptor, &status) != 0) return open_failure(errno);
  if (S_ISDIR(status.st_mode)) {
    close(file.descriptor);
    return file_is_directory;
  }
  const bool regular = S_ISREG(status.st_mode);
  if (regular && status.st_size > 0) {
    file_progress_size(static_cast<unsigned long long>(status.st_size));
  }
  file.may_stall = regular || S_ISBLK(status.st_mode);
  if (!file.may_stall)
    fcntl(file.descriptor, F_SETFL, fcntl(file.descriptor, F_GETFL) | O_NONBLOCK);
  file.opened = true;
  return file_opened;
}

unsigned file_next_bytes(const unsigned char** bytes) {
  *bytes = file.buffer;
  if (!file.opened) return 0;
  const ssize_t got = file.may_stall ? read_what_may_stall() : read_some();
  file_progress_read(static_cast<unsigned long long>(got));
  return static_cast<unsigned>(got);
}

bool file_read_failed() { return file.read_failed; }

unsigned file_failure_words(const char** words) {
  *words = file.error_words;
  switch (file.error) {
    // Said by the viewer as it says them on every platform.
    case 0:
    case ENOENT:
    case EISDIR:
    case EACCES:
    case EPERM:
    case ENAMETOOLONG:
      return 0;
    default:
      return host_error_words(file.error, file.error_words, sizeof file.error_words);
  }
}
