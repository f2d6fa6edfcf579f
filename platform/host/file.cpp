// Files on the host: POSIX reads into one large buffer, lent to the viewer a buffer at
// a time, so that the drawing costs one system call per 128 KiB instead of per byte.

#include "../file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_progress.h"
#include "key_events.h"
#include "run_loop.h"

namespace {

// The size is only for showing progress: files in /proc and /sys say 0 and have data,
// and a file may grow or shrink while it is read, so the data's end ends the drawing.
const unsigned long long size_unknown = ~0ULL;

int descriptor = -1;
const char* open_name = "";
unsigned long long known_size = size_unknown;
unsigned long long bytes_lent = 0;
bool read_failed = false;

alignas(64) unsigned char buffer[128 * 1024];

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

// Reads what is there; a pipe or device with nothing yet waits for it, while the screen
// stays alive and Esc or closing it can end the wait as the end of the data. A failed
// read ends the data too, and is remembered so that it is not taken for the end.
ssize_t read_some() {
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got >= 0) return got;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      read_failed = true;
      return 0;
    }
    run_loop_wait(descriptor);
    if (host_stop_requested()) return 0;
  }
}

}  // namespace

FileOpenResult file_open(const char* name) {
  open_name = name;
  // A FIFO opens once a writer comes; Ctrl+C cuts that wait short, other signals do not.
  do {
    descriptor = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR && !run_loop_break_keystroke_waiting());
  if (descriptor < 0 && errno == EINTR) return file_open_interrupted;
  if (descriptor < 0) return open_failure(errno);
  struct stat status;
  if (fstat(descriptor, &status) != 0) return file_open_failed;
  if (S_ISDIR(status.st_mode)) {
    close(descriptor);
    descriptor = -1;
    return file_is_directory;
  }
  const bool regular = S_ISREG(status.st_mode);
  known_size = regular && status.st_size > 0 ? static_cast<unsigned long long>(status.st_size)
                                             : size_unknown;
  if (!regular) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
  return file_opened;
}

unsigned file_next_bytes(const unsigned char** bytes) {
  *bytes = buffer;
  if (descriptor < 0) return 0;
  const ssize_t got = read_some();
  bytes_lent += static_cast<unsigned long long>(got);
  return static_cast<unsigned>(got);
}

bool file_read_failed() { return read_failed; }

const char* host_file_name() { return open_name; }

double host_file_progress() {
  if (known_size == size_unknown) return -1;
  const double done = static_cast<double>(bytes_lent) / static_cast<double>(known_size);
  return done < 1 ? done : 1;
}
