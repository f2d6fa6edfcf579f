// The file, through DOS: opened read-only, read one byte per call as the drawing asks.

#include "../file.h"

namespace {

const unsigned short not_found_errors[] = {0x02, 0x03, 0x0F};  // file, path, drive
const unsigned short access_denied_error = 0x05;
const unsigned short directory_attribute = 0x10;

unsigned short handle;
unsigned char byte_read;
bool read_failed;

// INT 21h, AX=3D00h: opens the named file for reading only. Returns the handle, or
// the error code with *failed set.
unsigned short open_read_only(const char* name, bool* failed) {
  unsigned short ax = 0x3D00;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(*failed) : "d"(name) : "memory");
  return ax;
}

// INT 21h, AX=4300h: true when the name is that of a directory.
bool names_directory(const char* name) {
  unsigned short ax = 0x4300;
  unsigned short attributes;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=c"(attributes), "=@ccc"(failed) : "d"(name) : "memory");
  return !failed && (attributes & directory_attribute) != 0;
}

// INT 21h, AH=3Fh: reads one byte into byte_read; returns how many came. A failure
// (carry set) gives none, as the end would, and is remembered.
unsigned short read_one_byte() {
  unsigned short ax = 0x3F00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(1), "d"(&byte_read)
               : "memory");
  if (failed) read_failed = true;
  return failed ? 0 : ax;
}

FileOpenResult open_failure(const char* name, unsigned short error) {
  // DOS denies access to a directory rather than saying what it is.
  if (names_directory(name)) return file_is_directory;
  for (unsigned short not_found : not_found_errors) {
    if (error == not_found) return file_not_found;
  }
  return error == access_denied_error ? file_access_denied : file_open_failed;
}

}  // namespace

FileOpenResult file_open(const char* name) {
  bool failed;
  const unsigned short result = open_read_only(name, &failed);
  if (failed) return open_failure(name, result);
  handle = result;
  return file_opened;
}

// Files and devices alike are read until their data ends.
unsigned file_next_bytes(const unsigned char** bytes) {
  *bytes = &byte_read;
  return read_one_byte();
}

bool file_read_failed() { return read_failed; }
