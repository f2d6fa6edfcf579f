#ifndef QUARVEL_PLATFORM_HOST_WINDOW_X_PROBE_H
#define QUARVEL_PLATFORM_HOST_WINDOW_X_PROBE_H

// Asks the X server that DISPLAY names whether it answers: opens and closes a connection,
// blocking for as long as the server takes, so the display probe runs it in a child
// process it can give up on. x_probe_xlib.cpp with X11 in the build; x_probe_socket.cpp
// without, which asks a local server by hand and leaves others to SDL.

void x_probe_ask_server();

#endif
