// The display on the host: the viewer stores into a plain picture in memory, and a screen
// shows it at its own pace.

#include "../display.h"

#include <string.h>

#include "console_colours.h"
#include "run_loop.h"
#include "screen.h"

namespace {

struct Display {
  // The picture as the viewer stores it: one colour index a pixel.
  unsigned char picture[display_pixel_count];
  // The screen it is shown on, or null in text mode.
  const HostScreen* screen;
};

Display display;

// Where the picture may go, best first: a window where the desktop allows one, else the
// terminal the program runs in.
const HostScreen* const screens[] = {&host_window_screen, &host_terminal_screen};

}  // namespace

bool display_graphics_mode() {
  memset(display.picture, 0, sizeof display.picture);
  for (const HostScreen* screen : screens) {
    const HostScreenOpen opened = screen->open(display.picture);
    // Ctrl+C while a silent desktop was asked ends the run, not the window alone.
    if (opened == host_screen_interrupted) return false;
    if (opened == host_screen_unavailable) continue;
    display.screen = screen;
    // The screen opened black; the first frame of the file's picture comes at the
    // screen's pace, or at once when the drawing ends sooner.
    run_loop_start(screen);
    return true;
  }
  return false;
}

void display_store(unsigned offset, unsigned char colour) { display.picture[offset] = colour; }

void display_flush() {
  if (display.screen != nullptr) display.screen->present(false);
}

void display_text_mode() {
  if (display.screen != nullptr) display.screen->close();
  display.screen = nullptr;
  run_loop_stop();
  console_colours_reset();
}

unsigned display_missing(const char** words) {
  static const char missing[] = "no graphical display and no terminal";
  *words = missing;
  return sizeof missing - 1;
}
