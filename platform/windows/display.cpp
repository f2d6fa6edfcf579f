// The display on Windows: the viewer stores into the window's 8-bit picture, and the loop
// shows it at the screen's pace.

#include "../display.h"

#include <string.h>

#include "console_state.h"
#include "file_progress.h"
#include "loop.h"
#include "window.h"

namespace {

struct Display {
  // Rows of a DIB start on 4-byte bounds: 320 bytes a row keeps the picture one block.
  alignas(16) unsigned char picture[display_pixel_count];
};

Display display;

}  // namespace

bool display_graphics_mode() {
  memset(display.picture, 0, sizeof display.picture);
  if (!window_open(display.picture, file_shown_name(), file_percent_read())) return false;
  loop_start();
  return true;
}

unsigned display_missing(const char** words) {
  static const char missing[] = "no desktop to open a window on";
  *words = missing;
  return sizeof missing - 1;
}

void display_store(unsigned offset, unsigned char colour) { display.picture[offset] = colour; }

void display_flush() { loop_drawing_done(); }

void display_text_mode() {
  // The window stays until the process ends, a moment later, and goes with it: destroying
  // it first only adds a wait where no window manager answers.
  loop_stop();
  console_reset_colour();
}
