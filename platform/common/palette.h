#ifndef QUARVEL_PLATFORM_COMMON_PALETTE_H
#define QUARVEL_PLATFORM_COMMON_PALETTE_H

// The VGA's default 256 colours, as a mode set to 13h loads them, in 8-bit red, green and
// blue: what a backend that is not a VGA shows each colour index as.
extern const unsigned char vga_palette[256][3];

#endif
