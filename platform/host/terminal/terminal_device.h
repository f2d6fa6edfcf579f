#ifndef QUARVEL_PLATFORM_HOST_TERMINAL_DEVICE_H
#define QUARVEL_PLATFORM_HOST_TERMINAL_DEVICE_H

// The terminal the program runs in, taken for the picture: raw mode, the alternate
// screen, its size and its resizes, giving all of it back, also across a stop (SIGTSTP,
// SIGSTOP) and a continue.

// Takes the terminal; false, with nothing taken, where there is none.
bool terminal_device_open();
// Gives the terminal back as it was, the screen cleared first. cut says output was cut
// short, so what the terminal has not taken yet is dropped.
void terminal_device_close(bool cut);
// The same from a signal handler; safe there.
void terminal_device_restore_from_signal();

int terminal_device_input();
int terminal_device_output();
// Readable when a key or a resize waits.
int terminal_device_events();

// The terminal's size in cells, kept as it was when it cannot be read.
void terminal_device_size(unsigned* columns, unsigned* rows);
// True once after the terminal was resized or taken again after a stop: everything must be
// drawn again.
bool terminal_device_take_redraw();

#endif
