// The BIOS keyboard buffer, through INT 16h, shared by the keyboard and the console
// device read as a file.

#include "dos.h"

namespace {

const unsigned short bios_data_segment = 0x0040;
const unsigned bios_keyboard_flags_3 = 0x96;
const unsigned char enhanced_keyboard = 0x10;

// The INT 16h function for a service: on a 101/102-key keyboard the old functions
// (00h, 01h) throw away the keystrokes they cannot express, F11 and F12 among them,
// while their enhanced twins (10h, 11h) keep them. Only a BIOS that knows such a
// keyboard has the twins, and it says so in its data area.
unsigned short keystroke_function(unsigned short function) {
  const unsigned char flags = far_load_byte(bios_data_segment, bios_keyboard_flags_3);
  return (flags & enhanced_keyboard) != 0 ? function | 0x1000 : function;
}

}  // namespace

// INT 16h, AH=01h or 11h: ZF is clear while a keystroke waits; it stays in the buffer.
bool bios_keystroke_waiting(unsigned short* keystroke) {
  bool waiting;
  unsigned short ax = keystroke_function(0x0100);
  asm volatile("int $0x16" : "=@ccnz"(waiting), "+a"(ax) : : "cc");
  *keystroke = ax;
  return waiting;
}

// INT 16h, AH=00h or 10h.
unsigned short bios_take_keystroke() {
  unsigned short ax = keystroke_function(0x0000);
  asm volatile("int $0x16" : "+a"(ax) : : "cc");
  return ax;
}

// Every interrupt ends the halt: the keyboard's, or the timer's at the latest.
void bios_wait_for_interrupt() { asm volatile("sti\n\thlt"); }
