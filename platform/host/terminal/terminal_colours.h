#ifndef QUARVEL_PLATFORM_HOST_TERMINAL_COLOURS_H
#define QUARVEL_PLATFORM_HOST_TERMINAL_COLOURS_H

// How a terminal is told a colour: a code that is either 24-bit red, green, blue (marked
// by terminal_rgb_flag) or an xterm colour number from 16 to 255.

const unsigned terminal_rgb_flag = 1u << 24;

// The 24-bit code for a colour.
unsigned terminal_rgb_code(const unsigned char rgb[3]);

// The nearest colour of xterm's 6x6x6 cube and grey ramp, the lower number on a tie; the
// first 16 follow the terminal's theme, so they are never chosen.
unsigned terminal_nearest_of_256(const unsigned char rgb[3]);

#endif
