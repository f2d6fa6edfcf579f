#ifndef QUARVEL_PLATFORM_HOST_PALETTE_H
#define QUARVEL_PLATFORM_HOST_PALETTE_H

// The VGA's default 256 colours as 8-bit red, green, blue.
extern const unsigned char host_palette[256][3];

#endif
