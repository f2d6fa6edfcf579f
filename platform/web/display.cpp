// The picture: RGBA pixels in the module's memory, which the page puts on its canvas once
// per frame while the drawing goes on.

#include "../display.h"

#include "web.h"

namespace {

struct Display {
  unsigned pixels[display_pixel_count];
};

Display display;

}  // namespace

bool display_graphics_mode() {
  for (unsigned& pixel : display.pixels) pixel = web_palette_rgba[0];
  web_picture_shown(display.pixels);
  return true;
}

void display_store(unsigned offset, unsigned char colour) {
  display.pixels[offset] = web_palette_rgba[colour];
}

void display_flush() { web_picture_done(); }

void display_text_mode() {
  web_text_shown();
  web_console_reset();
}
