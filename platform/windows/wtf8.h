#ifndef QUARVEL_PLATFORM_WINDOWS_WTF8_H
#define QUARVEL_PLATFORM_WINDOWS_WTF8_H

// Windows names are UTF-16 that need not be valid: a surrogate may stand alone. WTF-8 spells
// every such name in bytes the viewer can carry as a C string, and back without a loss:
// UTF-8, with a lone surrogate written as UTF-8 would write its code point.

// The most bytes one UTF-16 unit can take in WTF-8.
const unsigned wtf8_bytes_per_unit = 3;

// Writes count UTF-16 units as WTF-8 into out, which has room for
// wtf8_bytes_per_unit * count bytes; returns the bytes written. A pair of surrogates is one
// character of four bytes.
unsigned wtf8_from_utf16(const char16_t* units, unsigned count, char* out);

// Writes WTF-8 (or UTF-8) bytes as UTF-16 into out, which has room for length units;
// returns the units written. A byte that starts no character becomes U+FFFD.
unsigned utf16_from_wtf8(const char* bytes, unsigned length, char16_t* out);

#endif
