#ifndef QUARVEL_PLATFORM_HOST_FILE_PROGRESS_H
#define QUARVEL_PLATFORM_HOST_FILE_PROGRESS_H

// The open file, for the window's title and its progress.
const char* host_file_name();
// How much of the file has been read, from 0 to 1, or -1 when its size is not known.
double host_file_progress();

#endif
