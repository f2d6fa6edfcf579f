// The display on the host: the viewer stores into a plain framebuffer in memory, and a
// screen shows it at its own pace.

#include "../display.h"

#include <string.h>

#include "display_probe.h"
#include "host_console.h"
#include "run_loop.h"
#include "screen.h"

unsigned char host_framebuffer[display_pixel_count];
const HostScreen* host_screen = nullptr;

namespace {

// The screen is in use from the start of its opening, so that a signal meanwhile
// still gives back what it has taken.
bool try_screen(const HostScreen& screen) {
  host_screen = &screen;
  if (screen.open()) return true;
  host_screen = nullptr;
  return false;
}

}  // namespace

// A window where the desktop allows one, else the terminal the program runs in.
bool display_graphics_mode() {
  memset(host_framebuffer, 0, sizeof host_framebuffer);
  // Ctrl+C while a silent desktop was asked ends the run, not the window alone.
  if (!try_screen(host_sdl_screen) &&
      (host_desktop_wait_interrupted() || !try_screen(host_terminal_screen))) {
    return false;
  }
  // The screen opened black; the first frame of the file's picture comes at the screen's
  // pace, or at once when the drawing ends sooner.
  run_loop_start();
  return true;
}

void display_store(unsigned offset, unsigned char colour) { host_framebuffer[offset] = colour; }

void display_flush() {
  if (host_screen != nullptr) host_screen->present(false);
}

void display_text_mode() {
  if (host_screen != nullptr) host_screen->close();
  host_screen = nullptr;
  host_console_reset_colour();
}

unsigned display_missing(const char** words) {
  static const char missing[] = "no graphical display and no terminal";
  *words = missing;
  return sizeof missing - 1;
}
