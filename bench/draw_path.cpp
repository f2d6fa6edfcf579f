// The drawing path alone: the viewer and the host's file backend, with a display,
// keyboard and console that show nothing. The keyboard reads the clock at every Esc
// test as the window's keyboard does. Prints the picture's checksum, so that no store
// can be left out.

#include <stdio.h>
#include <time.h>

#include "../platform/console.h"
#include "../platform/display.h"
#include "../platform/keyboard.h"
#include "../viewer/viewer.h"

namespace {

unsigned char framebuffer[display_pixel_count];
double next_frame = 0;
unsigned frames = 0;

double seconds_now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

void console_clear() {}
void console_write(const char*, unsigned) {}
void console_write_file_name(const char*, unsigned) {}
void console_end_line() {}
void console_set_colour(unsigned char) {}
bool console_take_break() { return false; }

bool display_graphics_mode() { return true; }
void display_store(unsigned offset, unsigned char colour) { framebuffer[offset] = colour; }
void display_flush() {}
void display_text_mode() {}
unsigned display_missing(const char** words) {
  static const char missing[] = "nothing";
  *words = missing;
  return sizeof missing - 1;
}

bool keyboard_escape_pressed() {
  const double now = seconds_now();
  if (now >= next_frame) {
    ++frames;
    next_frame = now + 1.0 / 60;
  }
  return false;
}
bool keyboard_keystroke_waiting() { return true; }
void keyboard_idle() {}
void keyboard_discard_keystrokes() {}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: draw_path FILE\n");
    return 2;
  }
  const double start = seconds_now();
  const int exit_code = viewer_run(1, argv + 1);
  const double seconds = seconds_now() - start;
  unsigned long long checksum = 0;
  for (unsigned i = 0; i < display_pixel_count; ++i) checksum = checksum * 31 + framebuffer[i];
  printf("seconds %.6f\nframes %u\nchecksum %016llx\n", seconds, frames, checksum);
  return exit_code;
}
