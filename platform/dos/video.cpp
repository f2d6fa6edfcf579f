// The BIOS video service, shared by the console and the picture.

#include "dos.h"

void bios_set_video_mode(unsigned char mode) {
  // AH=00h: the whole of AX is given. Some BIOSes lose BP in their video service.
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               :
               : "a"(static_cast<unsigned short>(mode))
               : "cc", "memory");
}
