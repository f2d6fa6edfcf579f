#ifndef QUARVEL_PLATFORM_HOST_WINDOW_DISPLAY_PROBE_H
#define QUARVEL_PLATFORM_HOST_WINDOW_DISPLAY_PROBE_H

// Whether the desktop's display servers answer, asked with a time limit before SDL
// would wait on them for ever.

// The desktop's display servers worth trying: those the environment names that did not
// keep silent past a time limit when asked.
struct HostDesktop {
  bool x11;
  bool wayland;
  // Ctrl+C ended the asking.
  bool interrupted;
};
HostDesktop host_ask_desktop();

#endif
