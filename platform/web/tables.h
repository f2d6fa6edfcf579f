#ifndef QUARVEL_PLATFORM_WEB_TABLES_H
#define QUARVEL_PLATFORM_WEB_TABLES_H

// The web backend's pure pieces: what a byte looks like on the page.

// The VGA's default palette as canvas pixels (red, green, blue, alpha in memory order).
extern const unsigned web_palette_rgba[256];

// Each code page 437 byte as the Unicode character the VGA's font shows for it.
extern const unsigned short web_cp437_to_unicode[256];

#endif
