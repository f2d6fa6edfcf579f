// The window's X11 side: the X connection to sleep on, and a window black on the
// server's side. Under Wayland or another system, the portable path is taken.

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "native_window.h"

bool native_window_black(SDL_Window* window, int* descriptor) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  *descriptor = -1;
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  *descriptor = ConnectionNumber(display);
  XSetWindowBackground(display, info.info.x11.window, BlackPixel(display, DefaultScreen(display)));
  XClearWindow(display, info.info.x11.window);
  XFlush(display);
  return true;
}
