// The keyboard: the keyboard interrupt for the Esc key, the BIOS for keystrokes.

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

// Esc as the keyboard interrupt's handler in start.S sees it, in this order: down,
// then pressed (it went down since the flag was last cleared).
struct EscapeKey {
  unsigned char down;
  unsigned char pressed;
};

extern "C" volatile EscapeKey dos_escape;
volatile EscapeKey dos_escape;

// Esc held when the program starts, from a PAUSE answered with it, say: the
// keyboard repeats its code while it is held, which must not count as a press.
void keyboard_start_watching_escape() {
  dos_escape.down = last_scan_code() == escape_down_scan_code;
}

void keyboard_forget_escape() { dos_escape.pressed = 0; }

// Cleared only when seen set, so that a press between the test and the clearing is not
// lost.
bool keyboard_escape_pressed() {
  if (dos_escape.pressed == 0) return false;
  dos_escape.pressed = 0;
  return true;
}

bool keyboard_keystroke_waiting() {
  unsigned short keystroke;
  return bios_keystroke_waiting(&keystroke);
}

void keyboard_idle() { bios_wait_for_interrupt(); }

void keyboard_discard_keystrokes() {
  while (keyboard_keystroke_waiting()) bios_take_keystroke();
}
