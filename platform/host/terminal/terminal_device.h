#ifndef QUARVEL_PLATFORM_HOST_TERMINAL_DEVICE_H
#define QUARVEL_PLATFORM_HOST_TERMINAL_DEVICE_H

// The terminal the program runs in, taken for the picture: raw mode, the alternate
// screen, its size and its resizes, giving all of it back, also across a stop (SIGTSTP,
// SIGSTOP, Ctrl+Z) and a continue. Only the foreground's terminal is taken: what is given
// back in the background leaves alone what the shell has set since.

// Takes the terminal; false, with nothing taken, where there is none. Started in the
// background, the program stops here until it is brought to the foreground, as the system
// stops any background program that sets its terminal's modes.
bool terminal_device_open();
// Gives the terminal back as it was, the screen cleared first. cut says output was cut
// short, so what the terminal has not taken yet is dropped.
void terminal_device_close(bool cut);
// The same from a signal handler; safe there.
void terminal_device_restore_from_signal();

// Makes sure the terminal is the picture's before it is drawn on or its keys are read:
// given back at a stop and continued in the background (bg), the program stops until it
// is in the foreground again, then takes the terminal and redraws.
void terminal_device_hold();
// Ctrl+Z, which raw mode delivers as a byte: stops the job as the terminal's suspend key
// does (SIGTSTP to the process group), the terminal given back first.
void terminal_device_suspend();

int terminal_device_input();
int terminal_device_output();
// Readable when a key or a resize waits.
int terminal_device_events();

// The terminal's size in cells, kept as it was when it cannot be read or says 0x0.
void terminal_device_size(unsigned* columns, unsigned* rows);
// True once after the terminal was resized or taken again after a stop: everything must be
// drawn again.
bool terminal_device_take_redraw();

#endif
