// SETUP.COM MODE [ATTRIBUTE [PAGE]]: sets a video mode (hexadecimal), then, if given, shows
// another page of it and paints the cell under the cursor on the page shown in that
// attribute, so that a program started next finds its colour there.

#include "tool.h"

void tool_main(const char* tail, unsigned length) {
  const char* end = tail + length;
  const unsigned mode = hex_argument(&tail, end);
  const unsigned attribute = hex_argument(&tail, end);
  const unsigned page = hex_argument(&tail, end);
  unsigned short regs[3];
  video_bios(static_cast<unsigned short>(mode), 0, 0, 0, regs);
  // AH=05h: the page on display.
  if (page != 0) video_bios(static_cast<unsigned short>(0x0500 | page), 0, 0, 0, regs);
  // AH=09h: a blank in the attribute, at the cursor, which stays where it is.
  if (attribute != 0) {
    video_bios(0x0920, static_cast<unsigned short>(page << 8 | attribute), 1, 0, regs);
  }
}
