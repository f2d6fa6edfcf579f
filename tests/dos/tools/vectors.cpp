// VECTORS.COM [FILE]: writes FILE (VECTORS.DAT by default): the handlers of the
// interrupts QUARVEL takes over (09h, 00h, 1Bh, 23h, 24h), offset and segment each.

#include "tool.h"

namespace {
const unsigned char vectors[] = {0x09, 0x00, 0x1B, 0x23, 0x24};
unsigned short handlers[2 * sizeof vectors];
}  // namespace

void tool_main(const char* tail, unsigned length) {
  for (unsigned i = 0; i < sizeof vectors; ++i) {
    unsigned short segment;
    unsigned short offset;
    // INT 21h, AH=35h: ES:BX is the handler.
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(segment), "=b"(offset)
                 : "a"(0x3500 | vectors[i]));
    handlers[2 * i] = offset;
    handlers[2 * i + 1] = segment;
  }
  char name[13];
  write_file(name_argument(tail, length, name, "VECTORS.DAT"), handlers, sizeof handlers);
}
