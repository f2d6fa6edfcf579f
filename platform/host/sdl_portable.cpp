// The window without X11 in the build: nothing to sleep on, so events are asked for now
// and then, and the window is drawn black by a first frame.

#include "sdl_native.h"

bool sdl_native_black_window(SDL_Window*, int* descriptor) {
  *descriptor = -1;
  return false;
}

void sdl_native_ask_x_server() {}
