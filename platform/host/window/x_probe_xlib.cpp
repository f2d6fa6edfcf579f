// Asking the X server through the system's own Xlib, which knows every form of DISPLAY
// and its authorisation.

#include <X11/Xlib.h>

#include "x_probe.h"

void x_probe_ask_server() {
  Display* display = XOpenDisplay(nullptr);
  if (display != nullptr) XCloseDisplay(display);
}
