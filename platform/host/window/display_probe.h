#ifndef QUARVEL_PLATFORM_HOST_WINDOW_DISPLAY_PROBE_H
#define QUARVEL_PLATFORM_HOST_WINDOW_DISPLAY_PROBE_H

// Whether the desktop's display servers can show the window, asked with a time limit
// before SDL would wait on them for ever, or crash on a Wayland server it cannot use.

// The desktop's display servers worth trying: those the environment names that answered
// in time and can show the window.
struct HostDesktop {
  bool x11;
  bool wayland;
  // Ctrl+C ended the asking.
  bool interrupted;
  // The X visual to open the window with, 0 for the screen's default.
  unsigned long x_visual;
  // Why the servers named cannot be had, in printable ASCII, when neither can.
  char lacks[400];
};
HostDesktop host_ask_desktop();

// Ends the child that asks the X server, if one is asking: from a signal handler, when a
// signal ends the program meanwhile.
void host_desktop_stop_asking();

#endif
