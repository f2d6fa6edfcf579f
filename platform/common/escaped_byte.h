#ifndef QUARVEL_PLATFORM_COMMON_ESCAPED_BYTE_H
#define QUARVEL_PLATFORM_COMMON_ESCAPED_BYTE_H

// A byte of a file name that is not shown as itself is spelled \xNN, in upper-case hex: one
// spelling for every backend, so that a name reads the same wherever it is shown.

const unsigned escaped_byte_length = 4;

void spell_escaped_byte(unsigned char byte, char out[escaped_byte_length]);

// For names of single bytes in the system's code page (DOS): the bytes spelled as \xNN are
// the C0 controls and DEL; every other byte is a character of the code page.
bool is_control_byte(unsigned char byte);

#endif
