// OLDKBD.COM: makes the BIOS say what a BIOS of the 83/84-key keyboard says: no
// enhanced keyboard (bit 4 of 0040:0096h cleared). A program that follows the note
// then keeps to INT 16h functions 00h and 01h.

#include "tool.h"

void tool_main(const char*, unsigned) {
  const unsigned char flags = far_load_byte(0x40, 0x96);
  const unsigned char plain = static_cast<unsigned char>(flags & ~0x10);
  far_store_byte(0x40, 0x96, plain);
}
