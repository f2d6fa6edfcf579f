#ifndef QUARVEL_PLATFORM_HOST_CONSOLE_COLOURS_H
#define QUARVEL_PLATFORM_HOST_CONSOLE_COLOURS_H

// The console's colour: the one the viewer set, and the one the terminal shows. Only a
// change is sent, and the terminal's own colours are put back at the end.

// Sets the current colour, a PC text colour from 0 to 15.
void console_colours_set(unsigned char colour);

// The console starts over in its start-up colour, the terminal's own, as after a mode
// switch.
void console_colours_reset();

// Writes into out (room for 8 bytes) what makes the terminal show the current colour;
// returns the bytes written, 0 when it shows it already.
unsigned console_colours_change(char* out);

// Puts the terminal's own colours back if they were changed; safe in a signal handler.
void console_colours_restore();

#endif
