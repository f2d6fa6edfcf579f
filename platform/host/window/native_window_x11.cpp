// The window's X11 side: the X connection to sleep on, a window black on the server's
// side, and the end of the connection. Under Wayland or another system, the portable path
// is taken.

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "native_window.h"

namespace {

void (*connection_lost)() = nullptr;

int on_connection_error(Display*) {
  if (connection_lost != nullptr) connection_lost();
  return 0;
}

// Black in the window's own visual: on a true-colour visual of 32 bits, black has its
// alpha bits set, which the screen's default black (0) does not.
unsigned long black_of(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.visual == nullptr) {
    return BlackPixel(display, DefaultScreen(display));
  }
  const Visual* visual = attributes.visual;
  if (visual->red_mask == 0) return BlackPixel(display, DefaultScreen(display));
  const unsigned long all = attributes.depth >= 32 ? 0xFFFFFFFFul : (1ul << attributes.depth) - 1;
  return all & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
}

}  // namespace

bool native_window_black(SDL_Window* window, int* descriptor) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  *descriptor = -1;
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  *descriptor = ConnectionNumber(display);
  XSetWindowBackground(display, info.info.x11.window, black_of(display, info.info.x11.window));
  XClearWindow(display, info.info.x11.window);
  XFlush(display);
  return true;
}

void native_window_watch_connection(void (*lost)()) {
  connection_lost = lost;
  XSetIOErrorHandler(on_connection_error);
}
