#ifndef QUARVEL_PLATFORM_HOST_NAMES_H
#define QUARVEL_PLATFORM_HOST_NAMES_H

// Shows the character at the start of a file name's bytes as UTF-8 in out (4 bytes):
// itself when it is valid UTF-8 and no control character, else its first byte as \xNN.
// Returns the bytes written; *taken says how many of the name's bytes it stood for.
unsigned host_printable_character(const char* name, unsigned length, char* out, unsigned* taken);

#endif
