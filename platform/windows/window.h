#ifndef QUARVEL_PLATFORM_WINDOWS_WINDOW_H
#define QUARVEL_PLATFORM_WINDOWS_WINDOW_H

// The picture's window: a 320x200 picture of colour indices, shown at the largest whole
// scale that fits the screen's work area, its keys reported to key_state.

// Opens the window, black, titled with the file's name; false when no window can open.
bool window_open(const unsigned char* picture, const char* name, int percent);

// Shows the picture as it is now, and the title with the progress while drawing (percent
// from 0 to 100, or negative for none).
void window_present(int percent);

// Handles every message waiting for the program's windows.
void window_take_messages();

// How long one frame of the screen takes, in seconds.
double window_frame_interval();

#endif
