// The file, through DOS: opened read-only, read one byte per call as the drawing asks.

#include "../file.h"

#include "dos.h"

// True when the data ended because a read failed, not at the file's end.
bool file_read_failed();

namespace {

const unsigned short not_found_errors[] = {0x02, 0x03, 0x0F};  // file, path, drive
const unsigned short access_denied_error = 0x05;
const unsigned short directory_attribute = 0x10;
// Bits of a handle's device information.
const unsigned short information_is_device = 0x80;
const unsigned short information_raw = 0x20;
const unsigned short information_console_input = 0x01;

struct OpenFile {
  unsigned short handle;
  bool is_device;
  // The console device: the keyboard itself.
  bool is_console;
  // A device's information as it was found, to be given back at the end.
  unsigned short device_information;
  bool device_mode_changed;
  bool read_failed;
  unsigned char byte_read;
};

OpenFile file;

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

// INT 21h, AX=4400h: the handle's device information.
unsigned short get_device_information() {
  unsigned short ax = 0x4400;
  unsigned short information;
  asm volatile("int $0x21" : "+a"(ax), "=d"(information) : "b"(file.handle) : "cc");
  return information;
}

// INT 21h, AX=4401h: sets a device's information; only the low byte may be given.
void set_device_information(unsigned short information) {
  unsigned short ax = 0x4401;
  asm volatile("int $0x21" : "+a"(ax) : "b"(file.handle), "d"(information & 0xFF) : "cc");
}

// INT 21h, AH=3Fh: reads one byte into byte_read; returns how many came. A failure
// (carry set) gives none, as the end would, and is remembered.
unsigned short read_one_byte() {
  unsigned short ax = 0x3F00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(file.handle), "c"(1), "d"(&file.byte_read)
               : "memory");
  if (failed) file.read_failed = true;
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

// A device that DOS reads is switched to binary mode: cooked, DOS would end its data
// at the first Ctrl+Z and look for a Ctrl+C as it reads. The console device is
// not read through DOS at all (see console_device.cpp).
void learn_device() {
  file.device_information = get_device_information();
  file.is_device = (file.device_information & information_is_device) != 0;
  if (!file.is_device) return;
  file.is_console = (file.device_information & information_console_input) != 0;
  if (file.is_console || (file.device_information & information_raw) != 0) return;
  set_device_information(file.device_information | information_raw);
  file.device_mode_changed = true;
}

}  // namespace

// DOS's error codes say no more than the results do.
unsigned file_failure_words(const char** words) {
  *words = "";
  return 0;
}

FileOpenResult file_open(const char* name) {
  bool failed;
  const unsigned short result = open_read_only(name, &failed);
  if (failed) return open_failure(name, result);
  file.handle = result;
  learn_device();
  return file_opened;
}

// Files and devices alike are read until their data ends.
unsigned file_next_bytes(const unsigned char** bytes) {
  if (file.is_console) return console_device_next_bytes(bytes);
  *bytes = &file.byte_read;
  return read_one_byte();
}

bool file_read_failed() { return file.read_failed; }

void dos_file_restore_device_mode() {
  if (file.device_mode_changed) set_device_information(file.device_information);
}
