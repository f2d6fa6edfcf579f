#ifndef QUARVEL_TESTS_DOS_TOOL_H
#define QUARVEL_TESTS_DOS_TOOL_H

// What the test tools share: writing one result file, and the BIOS services they ask.

extern "C" void tool_main(const char* tail, unsigned length);

// INT 21h, AH=3Ch then AH=40h and AH=3Eh: writes a whole file, replacing it.
inline void write_file(const char* name, const void* bytes, unsigned length) {
  unsigned short handle = 0x3C00;
  asm volatile("int $0x21" : "+a"(handle) : "c"(0), "d"(name) : "cc", "memory");
  unsigned short ax = 0x4000;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle), "c"(length), "d"(bytes) : "cc", "memory");
  ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
}

// INT 10h with AX, BX, CX and DX given; returns AX, and BX, CX and DX in regs[0..2].
inline unsigned short video_bios(unsigned short ax, unsigned short bx, unsigned short cx,
                                 unsigned short dx, unsigned short* regs) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "cc", "memory");
  regs[0] = bx;
  regs[1] = cx;
  regs[2] = dx;
  return ax;
}

// Loads a byte from segment:offset.
inline unsigned char far_load_byte(unsigned short segment, unsigned offset) {
  unsigned char value;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(offset));
  return value;
}

// Stores a byte at segment:offset.
inline void far_store_byte(unsigned short segment, unsigned offset, unsigned char value) {
  asm volatile("movw %0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(offset), "q"(value)
               : "memory");
}

// The first word of the command tail as a file name, or fallback when there is none.
inline const char* name_argument(const char* tail, unsigned length, char (&name)[13],
                                 const char* fallback) {
  unsigned start = 0;
  while (start < length && tail[start] == ' ') ++start;
  unsigned kept = 0;
  while (start + kept < length && tail[start + kept] > ' ' && kept < 12) {
    name[kept] = tail[start + kept];
    ++kept;
  }
  name[kept] = 0;
  return kept != 0 ? name : fallback;
}

// The value of the hexadecimal digits at the start of text, skipping blanks.
inline unsigned hex_argument(const char** text, const char* end) {
  while (*text < end && **text == ' ') ++*text;
  unsigned value = 0;
  for (; *text < end; ++*text) {
    const char c = **text;
    if (c >= '0' && c <= '9') {
      value = value * 16 + static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
  }
  return value;
}

#endif
