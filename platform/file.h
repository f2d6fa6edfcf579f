#ifndef QUARVEL_PLATFORM_FILE_H
#define QUARVEL_PLATFORM_FILE_H

// The one file a run reads.

enum FileOpenResult {
  file_opened,
  file_not_found,
  file_is_directory,
  file_access_denied,
  file_name_too_long,
  file_open_failed,
  // Ctrl+Break ended the wait for the file to open (a FIFO with no writer).
  file_open_interrupted,
};

// Opens the named file for reading only.
FileOpenResult file_open(const char* name);

// Lends the file's next bytes, as one-byte reads would deliver them, until the next call; returns
// their count, 0 once no more come: at the data's end, or when a read failed. Any count from 1
// up may come, odd ones too, so a pair of bytes may be split between two loans.
unsigned file_next_bytes(const unsigned char** bytes);

// True when the data ended because a read failed, not at the file's end.
bool file_read_failed();

// The system's own reason for the last failure, file_open's or a read's, where it says more
// than the FileOpenResult: a few words of code page 437, such as "not a directory", or "the
// file changed while it was read" where the platform refuses to read a changed file on (a
// browser does); returns their length, 0 when there is nothing to add (the viewer then says
// it from the result, or calls a failed read an input/output error).
unsigned file_failure_words(const char** words);

#endif
