// The window without X11 in the build: nothing to sleep on, so events are asked for now
// and then, and the window is drawn black by a first frame. A broken connection is SDL's
// to find.

#include "native_window.h"

bool native_window_black(SDL_Window*, int* descriptor) {
  *descriptor = -1;
  return false;
}

void native_window_watch_connection(void (*)()) {}
