#ifndef QUARVEL_PLATFORM_COMMON_UTF8_H
#define QUARVEL_PLATFORM_COMMON_UTF8_H

// UTF-8, read and written without a library, so that the freestanding builds compile it as
// the host does.

// Reads the character at the start of the bytes: returns how many bytes it takes (1 to 4)
// and sets *code_point, or returns 0 when the bytes start no valid character (a stray or
// cut sequence, an overlong form, a surrogate, past U+10FFFF).
unsigned decode_utf8(const unsigned char* bytes, unsigned length, unsigned* code_point);

// Writes a code point (up to U+10FFFF) as UTF-8 into out; returns the bytes written, 1 to 4.
unsigned encode_utf8(unsigned code_point, char out[4]);

#endif
