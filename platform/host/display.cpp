// The display on the host: the viewer stores into a plain picture in memory, and a screen
// shows it at its own pace.

#include "../display.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "../console.h"
#include "console_colours.h"
#include "key_events.h"
#include "run_loop.h"
#include "screen.h"

namespace {

struct Display {
  // The picture as the viewer stores it: one colour index a pixel.
  unsigned char picture[display_pixel_count];
  // The screen it is shown on, or null in text mode.
  const HostScreen* screen;
  // What the screens tried lack, when none could be had.
  char missing[512];
};

Display display;

// Where the picture may go, best first: a window where the desktop allows one, else the
// terminal the program runs in.
const HostScreen* const screens[] = {&host_window_screen, &host_terminal_screen};

}  // namespace

bool display_graphics_mode() {
  memset(display.picture, 0, sizeof display.picture);
  display.missing[0] = 0;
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
  // When a keystroke already waits (Esc too), the hold ends as soon as it begins: a last
  // frame would only hold up the end.
  const bool ending = host_stop_requested() || host_keystroke_or_break_waiting();
  if (display.screen != nullptr && !ending) display.screen->present(false);
}

void display_text_mode() {
  if (display.screen != nullptr) display.screen->close();
  display.screen = nullptr;
  run_loop_stop();
  console_colours_reset();
}

void host_screen_lacks(const char* words) {
  const size_t used = strlen(display.missing);
  // A reason that has a comma of its own is set apart from the next by one.
  const char* joint = used == 0 ? "" : strchr(display.missing, ',') != nullptr ? ", and " : " and ";
  snprintf(display.missing + used, sizeof display.missing - used, "%s%s", joint, words);
}

void host_screen_lost(const char* words) {
  static const char lost[] = "QUARVEL: lost the display: ";
  console_write(lost, sizeof lost - 1);
  console_write(words, static_cast<unsigned>(strlen(words)));
  console_end_line();
  for (const HostScreen* screen : screens) {
    if (screen->restore_from_signal != nullptr) screen->restore_from_signal();
  }
  console_colours_restore();
  _exit(1);
}

unsigned display_missing(const char** words) {
  *words = display.missing;
  return static_cast<unsigned>(strlen(display.missing));
}
