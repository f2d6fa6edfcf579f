#ifndef QUARVEL_PLATFORM_COMMON_CP437_H
#define QUARVEL_PLATFORM_COMMON_CP437_H

// Each code page 437 byte as the Unicode character the VGA's font shows for it. The control
// codes too are pictures there (0 a blank), so no byte of the program's text can become a
// command to a terminal.
extern const unsigned short cp437_to_unicode[256];

#endif
