#ifndef QUARVEL_PLATFORM_WINDOWS_FILE_PROGRESS_H
#define QUARVEL_PLATFORM_WINDOWS_FILE_PROGRESS_H

// The open file as the window's title shows it.

// Its name, as the viewer gave it (WTF-8).
const char* file_shown_name();

// How much of it has been read, 0 to 100, or -1 when its size says nothing (a pipe, a
// device, an empty file).
int file_percent_read();

#endif
