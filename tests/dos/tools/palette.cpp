// PALETTE.COM: does what a program that keeps colours of its own across mode switches
// does: tells the VGA BIOS not to load the default palette when it sets a mode
// (INT 10h, AX=1201h, BL=31h), turns every colour register to its opposite and points
// palette register 1 at another colour.

#include "tool.h"

namespace {
unsigned char colours[3 * 256];
unsigned char registers[17];

unsigned short offset_of(const void* buffer) {
  return static_cast<unsigned short>(reinterpret_cast<unsigned>(buffer));
}
}  // namespace

void tool_main(const char*, unsigned) {
  unsigned short regs[3];
  video_bios(0x1201, 0x31, 0, 0, regs);
  video_bios(0x1017, 0, 256, offset_of(colours), regs);
  for (unsigned char& colour : colours) colour = static_cast<unsigned char>(63 - colour);
  video_bios(0x1012, 0, 256, offset_of(colours), regs);
  video_bios(0x1009, 0, 0, offset_of(registers), regs);
  registers[1] = 0x3A;
  video_bios(0x1002, 0, 0, offset_of(registers), regs);
}
