// The BIOS video service, shared by the console and the picture.

#include "dos.h"

void bios_set_video_mode(unsigned char mode) {
  // Some BIOSes lose BP in their video service.
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : : "a"(mode) : "cc", "memory");
}
