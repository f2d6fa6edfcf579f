// KEYS.COM [FILE]: takes every keystroke waiting in the BIOS buffer and writes them
// to FILE (KEYS.DAT by default), two bytes each (character code, then scan code).
// It asks through the enhanced functions (11h, 10h), which see F11 and F12 too.

#include "tool.h"

namespace {
unsigned short keys[32];
}

void tool_main(const char* tail, unsigned length) {
  char name[13];
  unsigned count = 0;
  for (;;) {
    bool waiting;
    unsigned short ax = 0x1100;
    asm volatile("int $0x16" : "=@ccnz"(waiting), "+a"(ax) : : "cc");
    if (!waiting || count == 32) break;
    ax = 0x1000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    keys[count++] = ax;
  }
  write_file(name_argument(tail, length, name, "KEYS.DAT"), keys, 2 * count);
}
