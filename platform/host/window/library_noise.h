#ifndef QUARVEL_PLATFORM_HOST_WINDOW_LIBRARY_NOISE_H
#define QUARVEL_PLATFORM_HOST_WINDOW_LIBRARY_NOISE_H

// The libraries beneath SDL write to standard error as they please (Xlib's "Authorization
// required", libdecor's plugin warnings, Xlib's own end on a broken connection): while the
// window is made and lives, their words go nowhere, so that none is left on the screen the
// program cleared. The program's own lines come after the release.

void library_noise_hold();
void library_noise_release();

#endif
