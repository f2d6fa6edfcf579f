// Files on the host: POSIX reads into one large buffer, lent to the viewer a buffer at
// a time, so that the drawing costs one system call per 128 KiB instead of per byte.

#include "../file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "error_words.h"
#include "file_progress.h"
#include "key_events.h"
#include "run_loop.h"

namespace {

struct File {
  bool opened;
  int descriptor;
  bool read_failed;
  // The system's reason for the last failure, 0 for none.
  int error;
  char error_words[96];
  alignas(64) unsigned char buffer[128 * 1024];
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

// Reads what is there; a pipe or device with nothing yet waits for it, while the screen
// stays alive and Esc or closing it can end the wait as the end of the data. A failed
// read ends the data too, and is remembered so that it is not taken for the end.
ssize_t read_some() {
  for (;;) {
    const ssize_t got = read(file.descriptor, file.buffer, sizeof file.buffer);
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
  if (!regular) fcntl(file.descriptor, F_SETFL, fcntl(file.descriptor, F_GETFL) | O_NONBLOCK);
  file.opened = true;
  return file_opened;
}

unsigned file_next_bytes(const unsigned char** bytes) {
  *bytes = file.buffer;
  if (!file.opened) return 0;
  const ssize_t got = read_some();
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

// The system reads a changed file on.
bool file_changed_while_read() { return false; }
