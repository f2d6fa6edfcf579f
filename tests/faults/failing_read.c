/* Loaded with LD_PRELOAD: reads of the file named by FAILING_READ_PATH deliver its first
   FAILING_READ_AFTER bytes, then fail with EIO, as a disk with a bad sector would; with
   FAILING_READ_HOW=stall, the read after them never returns instead, whatever signals
   come, as a read from a stalled NFS or FUSE mount. Other files are read as usual. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static ssize_t (*real_read)(int, void*, size_t);
static unsigned long long delivered;

static int is_failing_file(int descriptor) {
  const char* path = getenv("FAILING_READ_PATH");
  struct stat wanted, actual;
  if (path == NULL || stat(path, &wanted) != 0 || fstat(descriptor, &actual) != 0) return 0;
  return wanted.st_dev == actual.st_dev && wanted.st_ino == actual.st_ino;
}

ssize_t read(int descriptor, void* buffer, size_t count) {
  if (real_read == NULL) real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  if (!is_failing_file(descriptor)) return real_read(descriptor, buffer, count);
  const char* after = getenv("FAILING_READ_AFTER");
  const unsigned long long limit = after != NULL ? strtoull(after, NULL, 10) : 0;
  if (delivered >= limit) {
    const char* how = getenv("FAILING_READ_HOW");
    if (how != NULL && strcmp(how, "stall") == 0) {
      for (;;) pause();
    }
    errno = EIO;
    return -1;
  }
  if (count > limit - delivered) count = (size_t)(limit - delivered);
  const ssize_t got = real_read(descriptor, buffer, count);
  if (got > 0) delivered += (unsigned long long)got;
  return got;
}
