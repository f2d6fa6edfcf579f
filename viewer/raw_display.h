#ifndef QUARVEL_VIEWER_RAW_DISPLAY_H
#define QUARVEL_VIEWER_RAW_DISPLAY_H

#include "../platform/file.h"

enum ShowOutcome {
  shown,
  cannot_open,
  nowhere_to_show,
  shown_until_read_failed,
};

// Shows a file as a 320x200 picture, two bytes a pixel with the second as its colour,
// until the data or Esc ends the drawing, then holds it until a keystroke waits and
// returns to text. A file that cannot be opened leaves the screen alone; *why says why.
// A read that fails part way ends the drawing as the data's end would, and is reported
// once the picture is gone.
ShowOutcome show_raw_file(const char* name, FileOpenResult* why);

#endif
