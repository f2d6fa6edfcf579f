// The console device (CON) read as the file: its data are the keys typed.
//
// They are taken from the BIOS buffer here, as the console driver hands them out in
// binary mode: a key's character, or 0 and its scan code for a key without one (the
// enhanced functions mark the grey keys of a 101/102-key keyboard with E0h instead).
// Through DOS, DOSBox echoes each of them onto the picture, whatever mode the device
// is set to.
//
// An Esc typed ends the data here and stays in the buffer, just as the key does when
// it stops the drawing of a file: the viewer stops and leaves the picture as it does
// for the key, and knows nothing of devices.

#include "dos.h"

namespace {

const unsigned char escape_character = 0x1B;
const unsigned char grey_key = 0xE0;

struct ConsoleDevice {
  unsigned char bytes[2];
  bool ended;
};

ConsoleDevice console_device;

}  // namespace

unsigned console_device_next_bytes(const unsigned char** bytes) {
  *bytes = console_device.bytes;
  if (console_device.ended) return 0;
  unsigned short keystroke;
  while (!bios_keystroke_waiting(&keystroke)) bios_wait_for_interrupt();
  const unsigned char character = static_cast<unsigned char>(keystroke);
  if (character == escape_character) {
    console_device.ended = true;
    return 0;
  }
  bios_take_keystroke();
  const unsigned char scan_code = static_cast<unsigned char>(keystroke >> 8);
  const bool has_character = character != 0 && !(character == grey_key && scan_code != 0);
  console_device.bytes[0] = has_character ? character : 0;
  if (has_character) return 1;
  console_device.bytes[1] = scan_code;
  return 2;
}
