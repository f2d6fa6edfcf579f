// The keyboard: the controller's port for the Esc key, the BIOS for keystrokes.

#include "../keyboard.h"

#include "dos.h"

namespace {

const unsigned char escape_down_scan_code = 0x01;

// Reads the keyboard controller's data port, 60h: the last scan code the keyboard sent.
unsigned char last_scan_code() {
  unsigned char code;
  asm volatile("inb $0x60, %0" : "=a"(code));
  return code;
}

}  // namespace

bool keyboard_escape_pressed() { return last_scan_code() == escape_down_scan_code; }

bool keyboard_keystroke_waiting() {
  unsigned short keystroke;
  return bios_keystroke_waiting(&keystroke);
}

void keyboard_idle() { bios_wait_for_interrupt(); }

void keyboard_discard_keystrokes() {
  while (keyboard_keystroke_waiting()) bios_take_keystroke();
}
