#ifndef QUARVEL_PLATFORM_HOST_WINDOW_X_PROBE_H
#define QUARVEL_PLATFORM_HOST_WINDOW_X_PROBE_H

// Asks the X server that DISPLAY names whether it lets the program in and how it shows
// colours: opens and closes a connection, blocking for as long as the server takes, so the
// display probe runs it in a child process it can give up on. x_probe_xlib.cpp with X11 in
// the build; x_probe_socket.cpp without, which asks a local server by hand and leaves others
// to SDL.

// What the child learnt, passed whole through a pipe to the parent.
struct XProbeAnswer {
  // The server let the program in (or, without Xlib, answered at all).
  bool connected;
  // It has a visual the window can draw on: its default one, or x_visual when that is not 0.
  bool drawable;
  unsigned long x_visual;
  // The default visual's colours, such as "8-bit palette", to name what the window cannot
  // draw in.
  char colours[40];
  // The server's own reason for refusing the program, if it gave one, in printable ASCII.
  char refusal[120];
};

void x_probe_ask_server(XProbeAnswer* answer);

#endif
