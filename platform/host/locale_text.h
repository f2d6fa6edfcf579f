#ifndef QUARVEL_PLATFORM_HOST_LOCALE_TEXT_H
#define QUARVEL_PLATFORM_HOST_LOCALE_TEXT_H

// Text as the user's locale spells it: UTF-8, or another character set (LANG=C on a
// terminal that is not UTF-8), where characters outside it are spelled as near as it can.

// True when the locale's character set is UTF-8.
bool host_locale_is_utf8();

// Writes a UTF-8 character (at most 4 bytes, null-terminated) in the locale's character
// set into out (room for 8 bytes); returns the bytes written.
unsigned host_locale_character(const char* utf8, char* out);

// The same for a byte of the program's own text, in code page 437.
unsigned host_locale_cp437_character(unsigned char byte, char* out);

#endif
