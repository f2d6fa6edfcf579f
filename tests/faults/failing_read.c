/* Loaded with LD_PRELOAD: reads of the file named by FAILING_READ_PATH deliver its first
   FAILING_READ_AFTER bytes, then fail with EIO, as a disk with a bad sector would, or with
   the error number FAILING_READ_ERRNO (a stale NFS handle, a timed-out link); with
   FAILING_READ_HOW=stall, the read after them never returns instead, whatever signals
   come, as a read from a stalled NFS or FUSE mount. A read that must not wait
   (preadv2 with RWF_NOWAIT) finds those first bytes at hand and is told that the next
   would wait. Other files are read as usual. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

static ssize_t (*real_read)(int, void*, size_t);
static ssize_t (*real_preadv2)(int, const struct iovec*, int, off_t, int);
static unsigned long long delivered;

static int is_failing_file(int descriptor) {
  const char* path = getenv("FAILING_READ_PATH");
  struct stat wanted, actual;
  if (path == NULL || stat(path, &wanted) != 0 || fstat(descriptor, &actual) != 0) return 0;
  return wanted.st_dev == actual.st_dev && wanted.st_ino == actual.st_ino;
}

static unsigned long long limit(void) {
  const char* after = getenv("FAILING_READ_AFTER");
  return after != NULL ? strtoull(after, NULL, 10) : 0;
}

/* The read past the good bytes. */
static ssize_t fail(void) {
  const char* how = getenv("FAILING_READ_HOW");
  if (how != NULL && strcmp(how, "stall") == 0) {
    for (;;) pause();
  }
  const char* error = getenv("FAILING_READ_ERRNO");
  errno = error != NULL ? atoi(error) : EIO;
  return -1;
}

ssize_t read(int descriptor, void* buffer, size_t count) {
  if (real_read == NULL) real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  if (!is_failing_file(descriptor)) return real_read(descriptor, buffer, count);
  if (delivered >= limit()) return fail();
  if (count > limit() - delivered) count = (size_t)(limit() - delivered);
  const ssize_t got = real_read(descriptor, buffer, count);
  if (got > 0) delivered += (unsigned long long)got;
  return got;
}

ssize_t preadv2(int descriptor, const struct iovec* vector, int count, off_t offset, int flags) {
  if (real_preadv2 == NULL) {
    real_preadv2 =
        (ssize_t(*)(int, const struct iovec*, int, off_t, int))dlsym(RTLD_NEXT, "preadv2");
  }
  if (!is_failing_file(descriptor) || offset != -1 || count != 1) {
    return real_preadv2(descriptor, vector, count, offset, flags);
  }
  if (delivered >= limit()) {
    if (flags & RWF_NOWAIT) {
      errno = EAGAIN;
      return -1;
    }
    return fail();
  }
  struct iovec part = vector[0];
  if (part.iov_len > limit() - delivered) part.iov_len = (size_t)(limit() - delivered);
  const ssize_t got = real_preadv2(descriptor, &part, 1, offset, flags);
  if (got > 0) delivered += (unsigned long long)got;
  return got;
}
