#include "library_noise.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard error as it was while the noise is held, else -1.
int saved_error = -1;

}  // namespace

void library_noise_hold() {
  if (saved_error >= 0) return;
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  saved_error = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved_error >= 0) dup2(nowhere, 2);
  close(nowhere);
}

void library_noise_release() {
  if (saved_error < 0) return;
  dup2(saved_error, 2);
  close(saved_error);
  saved_error = -1;
}
