#include "raw_display.h"

#include "../platform/display.h"
#include "../platform/keyboard.h"

namespace {

// Esc is tested after every run of pixels the file lends at once, and at least this
// often: a few microseconds of drawing on a desktop, while a file read a byte at a
// time is tested after every pixel.
const unsigned pixels_between_escape_tests = 4096;

// Where the next pixel goes, always below display_pixel_count.
unsigned draw_position;

// Stores the colours of count pairs (the second byte of each) from the draw position
// on, without crossing the end of the screen. The loop is kept plain so that it
// compiles to a vector copy where the platform allows: it counts the screen offset
// itself, up to an end it cannot wrap past, and steps through the pairs by pointer,
// so that the compiler can tell both sides are contiguous.
void store_pairs(const unsigned char* pairs, unsigned count) {
  const unsigned end = draw_position + count;
  for (unsigned offset = draw_position; offset < end; ++offset, pairs += 2) {
    display_store(offset, pairs[1]);
  }
  draw_position = end == display_pixel_count ? 0 : end;
}

unsigned smaller(unsigned a, unsigned b) { return a < b ? a : b; }

// Draws pairs until the data ends or Esc is pressed. The data's end, not a size given
// beforehand, ends the drawing: a file may say it is empty and still have data. A pair
// may be split between two runs of bytes; an odd last byte is never drawn.
void draw() {
  unsigned char split_pair[2] = {0, 0};
  bool pair_is_split = false;
  for (;;) {
    const unsigned char* bytes = 0;
    unsigned count = file_next_bytes(&bytes);
    if (count == 0) return;
    if (pair_is_split) {
      split_pair[1] = bytes[0];
      ++bytes;
      --count;
      pair_is_split = false;
      store_pairs(split_pair, 1);
      if (keyboard_escape_pressed()) return;
    }
    unsigned pairs = count / 2;
    pair_is_split = count % 2 != 0;
    if (pair_is_split) split_pair[0] = bytes[count - 1];
    while (pairs != 0) {
      unsigned run = smaller(pairs, display_pixel_count - draw_position);
      run = smaller(run, pixels_between_escape_tests);
      store_pairs(bytes, run);
      bytes += 2 * run;
      pairs -= run;
      if (keyboard_escape_pressed()) return;
    }
  }
}

void hold_until_keystroke() {
  while (!keyboard_keystroke_waiting()) keyboard_idle();
}

}  // namespace

ShowOutcome show_raw_file(const char* name, FileOpenResult* why) {
  *why = file_open(name);
  if (*why != file_opened) return cannot_open;
  if (!display_graphics_mode()) return nowhere_to_show;
  draw_position = 0;
  draw();
  display_flush();
  hold_until_keystroke();
  display_text_mode();
  return file_read_failed() ? shown_until_read_failed : shown;
}
