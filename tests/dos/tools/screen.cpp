// SCREEN.COM [FILE]: writes FILE (SCREEN.DAT by default): video mode, columns, rows, cursor row and
// column, the page on display, then every cell of that page as character and attribute.

#include "tool.h"

namespace {
unsigned char dump[6 + 132 * 60 * 2];
}

void tool_main(const char* tail, unsigned length) {
  char name[13];
  unsigned short regs[3];
  const unsigned short mode_and_columns = video_bios(0x0F00, 0, 0, 0, regs);
  const unsigned char mode = static_cast<unsigned char>(mode_and_columns);
  const unsigned columns = mode_and_columns >> 8;
  const unsigned char page = static_cast<unsigned char>(regs[0] >> 8);
  const unsigned char last_row = far_load_byte(0x40, 0x84);
  const unsigned rows = last_row != 0 ? last_row + 1u : 25u;
  // The page's start in text memory, as the BIOS keeps it.
  const unsigned page_start = far_load_byte(0x40, 0x4E) | far_load_byte(0x40, 0x4F) << 8;
  video_bios(0x0300, static_cast<unsigned short>(page << 8), 0, 0, regs);
  dump[0] = mode;
  dump[1] = static_cast<unsigned char>(columns);
  dump[2] = static_cast<unsigned char>(rows);
  dump[3] = static_cast<unsigned char>(regs[2] >> 8);
  dump[4] = static_cast<unsigned char>(regs[2]);
  dump[5] = page;
  const unsigned short memory = mode == 7 ? 0xB000 : 0xB800;
  const unsigned cells = mode <= 3 || mode == 7 ? columns * rows : 0;
  for (unsigned i = 0; i < 2 * cells; ++i) dump[6 + i] = far_load_byte(memory, page_start + i);
  write_file(name_argument(tail, length, name, "SCREEN.DAT"), dump, 6 + 2 * cells);
}
