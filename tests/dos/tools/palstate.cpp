// PALSTATE.COM [FILE]: writes FILE (PALSTATE.DAT by default): the VGA BIOS's video flags
// (0040:0089h, bit 3 set while it loads no default palette with a mode), the 16 palette
// registers and the border, then the 256 colour registers as red, green and blue.

#include "tool.h"

namespace {
unsigned char state[1 + 17 + 3 * 256];

unsigned short offset_of(const void* buffer) {
  return static_cast<unsigned short>(reinterpret_cast<unsigned>(buffer));
}
}  // namespace

void tool_main(const char* tail, unsigned length) {
  unsigned short regs[3];
  state[0] = far_load_byte(0x40, 0x89);
  video_bios(0x1009, 0, 0, offset_of(state + 1), regs);
  video_bios(0x1017, 0, 256, offset_of(state + 18), regs);
  char name[13];
  write_file(name_argument(tail, length, name, "PALSTATE.DAT"), state, sizeof state);
}
