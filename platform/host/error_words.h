#ifndef QUARVEL_PLATFORM_HOST_ERROR_WORDS_H
#define QUARVEL_PLATFORM_HOST_ERROR_WORDS_H

// The system's reason for an error number in the program's words: what the C library says
// (the program never changes its messages' language), starting in lower case, in printable
// ASCII, such as "not a directory" for ENOTDIR. Writes at most room - 1 characters and a
// terminating zero into words; returns their count.
unsigned host_error_words(int error, char* words, unsigned room);

#endif
