#ifndef QUARVEL_PLATFORM_FILE_H
#define QUARVEL_PLATFORM_FILE_H

// The one file a run reads.

enum FileOpenResult {
  file_opened,
  file_not_found,
  file_is_directory,
  file_access_denied,
  file_open_failed,
};

// The size file_size() gives when the system cannot tell it (a pipe, a device).
const unsigned long long file_size_unknown = ~0ULL;

// Opens the named file for reading only.
FileOpenResult file_open(const char* name);

// The open file's size in bytes, or file_size_unknown; the next read still starts where it would
// have.
unsigned long long file_size();

// Lends the file's next bytes, as one-byte reads would deliver them, until the next call; returns
// their count, 0 once no more come. Any count from 1 up may come, odd ones too, so a pair of
// bytes may be split between two loans.
unsigned file_next_bytes(const unsigned char** bytes);

#endif
