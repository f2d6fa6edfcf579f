#ifndef QUARVEL_PLATFORM_HOST_FILE_PROGRESS_H
#define QUARVEL_PLATFORM_HOST_FILE_PROGRESS_H

// The open file's name and how far it has been read, for the window's title. The size is
// only for showing progress: files in /proc and /sys say 0 and have data, and a file may
// grow or shrink while it is read.

// A file of this name is being opened; its size is not known yet.
void file_progress_open(const char* name);
// Its size in bytes, where it has one worth showing progress against.
void file_progress_size(unsigned long long size);
// So many more of its bytes were read.
void file_progress_read(unsigned long long bytes);

const char* file_progress_name();
// How much of the file has been read, from 0 to 1, or -1 when its size is not known.
double file_progress_fraction();

#endif
