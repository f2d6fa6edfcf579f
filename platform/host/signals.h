#ifndef QUARVEL_PLATFORM_HOST_SIGNALS_H
#define QUARVEL_PLATFORM_HOST_SIGNALS_H

// Signals on the host: the one way a handler is installed, and the program's own
// handlers, with which signals stand in for the PC's Ctrl+Break.

#include <signal.h>

// Takes the signal over with the handler where it still does what it does by default: one
// ignored at start (nohup, a background job) stays ignored, and a handler already there (a
// sanitizer's) stays in charge. With restart, system calls the signal interrupts go on;
// without, they fail with EINTR, so that the program can act on the signal. previous, when
// not null, receives the action before, to be given back later. True when taken.
bool host_take_signal(int number, void (*handler)(int), bool restart, struct sigaction* previous);

// The program's own: SIGINT is the break, as Ctrl+C; every signal whose default is to end
// the process gives back what the screens took of the terminal, and the console's colours,
// before it does.
void host_signals_start();

#endif
