#ifndef QUARVEL_PLATFORM_COMMON_WINDOW_TITLE_H
#define QUARVEL_PLATFORM_COMMON_WINDOW_TITLE_H

// The title of the picture's window, the same on every desktop: "QUARVEL - NAME", the name
// shown as shown_name_title shows it, and " - N%" while a file of known size is drawn.

// Room enough for any title a window needs to show.
const unsigned window_title_room = 512;

// Writes the title as UTF-8 into out, in at most room bytes (at least 32), with no
// terminating zero; returns the bytes written. percent is 0 to 100, or negative for none.
unsigned window_title(const char* name, unsigned length, int percent, char* out, unsigned room);

#endif
