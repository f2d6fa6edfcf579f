#ifndef QUARVEL_PLATFORM_HOST_WINDOW_NATIVE_WINDOW_H
#define QUARVEL_PLATFORM_HOST_WINDOW_NATIVE_WINDOW_H

// What the window can do through the desktop's own system beneath SDL, where the build
// has it: native_window_x11.cpp with X11, native_window_portable.cpp elsewhere.

#include <SDL.h>

// Makes the window black on the display server's side, which shows at once without
// sending a picture, and gives in *descriptor what to sleep on for its events (-1 for
// none). False when the window must be drawn black instead.
bool native_window_black(SDL_Window* window, int* descriptor);

// Calls lost, which must not return, when the connection to the display server breaks,
// instead of letting the system's library end the program with its own words.
void native_window_watch_connection(void (*lost)());

#endif
