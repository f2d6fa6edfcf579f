// The keyboard: the controller's port for the Esc key, the BIOS for keystrokes.

#include "../keyboard.h"

namespace {

const unsigned char escape_down_scan_code = 0x01;

// Reads the keyboard controller's data port, 60h: the last scan code the keyboard sent.
unsigned char last_scan_code() {
  unsigned char code;
  asm volatile("inb $0x60, %0" : "=a"(code));
  return code;
}

// INT 16h, AH=00h: takes the next keystroke from the BIOS buffer.
void take_keystroke() { asm volatile("int $0x16" : : "a"(0x0000) : "cc"); }

}  // namespace

bool keyboard_escape_pressed() { return last_scan_code() == escape_down_scan_code; }

// INT 16h, AH=01h: ZF is clear while a keystroke waits; it stays in the buffer.
bool keyboard_keystroke_waiting() {
  bool waiting;
  unsigned short ax = 0x0100;
  asm volatile("int $0x16" : "=@ccnz"(waiting), "+a"(ax) : : "cc");
  return waiting;
}

// Every interrupt ends the halt: the keyboard's, or the timer's at the latest.
void keyboard_idle() { asm volatile("sti\n\thlt"); }

void keyboard_discard_keystrokes() {
  while (keyboard_keystroke_waiting()) take_keystroke();
}
