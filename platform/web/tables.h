#ifndef QUARVEL_PLATFORM_WEB_TABLES_H
#define QUARVEL_PLATFORM_WEB_TABLES_H

// The web backend's pure pieces: what a byte or a name looks like on the page.

// The VGA's default palette as canvas pixels (red, green, blue, alpha in memory order).
extern const unsigned web_palette_rgba[256];

// Each code page 437 byte as the Unicode character the VGA's font shows for it.
extern const unsigned short web_cp437_to_unicode[256];

// Reads the character at the start of a name's UTF-8 bytes: returns how many bytes it takes
// and sets *code_point, or returns 0 when the first byte starts no valid character.
unsigned web_decode_utf8(const unsigned char* bytes, unsigned length, unsigned* code_point);

#endif
