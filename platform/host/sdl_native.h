#ifndef QUARVEL_PLATFORM_HOST_SDL_NATIVE_H
#define QUARVEL_PLATFORM_HOST_SDL_NATIVE_H

// What the window can do through the desktop's own system beneath SDL, where the build
// has it: sdl_x11.cpp with X11, sdl_portable.cpp elsewhere.

#include <SDL.h>

// Makes the window black on the display server's side, which shows at once without
// sending a picture, and gives in *descriptor what to sleep on for its events (-1 for
// none). False when the window must be drawn black instead.
bool sdl_native_black_window(SDL_Window* window, int* descriptor);

// Opens and closes a connection to the X server that DISPLAY names, blocking for as long
// as the server takes to answer. Without X11 in the build SDL may still speak X, so a
// local server is asked by hand.
void sdl_native_ask_x_server();

#endif
