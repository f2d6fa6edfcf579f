#ifndef QUARVEL_PLATFORM_HOST_HOST_CONSOLE_H
#define QUARVEL_PLATFORM_HOST_HOST_CONSOLE_H

// The console's descriptor, the controlling terminal or standard error.
int host_console_descriptor();
// Puts the terminal's own colours back; safe in a signal handler.
void host_console_restore();
// The console starts over in its start-up colour, as after a mode switch.
void host_console_reset_colour();

#endif
