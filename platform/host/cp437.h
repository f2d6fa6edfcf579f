#ifndef QUARVEL_PLATFORM_HOST_CP437_H
#define QUARVEL_PLATFORM_HOST_CP437_H

// Each code page 437 character as UTF-8.
extern const char* const host_cp437_to_utf8[256];

#endif
