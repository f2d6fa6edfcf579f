#ifndef QUARVEL_PLATFORM_WINDOWS_CONSOLE_STATE_H
#define QUARVEL_PLATFORM_WINDOWS_CONSOLE_STATE_H

// The console's life around the viewer's use of it.

// Finds the console the program runs in and its colour now, the start-up colour. Without
// one, text goes to standard error as plain lines; with collect, to a message box at the
// end instead (the program left the console Explorer made for it).
void console_start(bool collect);

// Back to the start-up colour, as after the picture.
void console_reset_colour();

// Puts the console's colour back as it was found, and shows what was collected.
void console_finish();

#endif
