// MEMSIZE.COM [FILE]: writes FILE (MEMSIZE.DAT by default): the size of the memory
// block DOS gave it, in paragraphs, as a 16-bit word. A .COM started next, with
// nothing freed or taken meanwhile, gets a block of the same size: DOS puts the
// program's path after its environment, and this name is as long as QUARVEL's.

#include "tool.h"

void tool_main(const char* tail, unsigned length) {
  unsigned short block_end;
  unsigned short block_start;
  // The PSP, at DS:0, holds the first segment past the block at offset 2.
  asm("movw 2, %0\n\tmovw %%cs, %1" : "=r"(block_end), "=r"(block_start));
  const unsigned short paragraphs = static_cast<unsigned short>(block_end - block_start);
  char name[13];
  write_file(name_argument(tail, length, name, "MEMSIZE.DAT"), &paragraphs, sizeof paragraphs);
}
