// The picture: colour indices in the module's memory, as in the VGA's; the page asks for
// them as RGBA pixels once per animation frame while the drawing goes on, so the drawing
// itself stores one byte a pixel.

#include "../display.h"

#include "../common/palette.h"
#include "web.h"

namespace {

struct Display {
  unsigned char indices[display_pixel_count];
  unsigned pixels[display_pixel_count];
  // Each colour as the canvas wants a pixel: red, green, blue and an opaque alpha, one byte
  // each in memory order.
  unsigned rgba[256];
};

Display display;

}  // namespace

bool display_graphics_mode() {
  for (unsigned i = 0; i < 256; ++i) {
    const unsigned char* rgb = vga_palette[i];
    display.rgba[i] = 0xFF000000u | rgb[2] << 16 | rgb[1] << 8 | rgb[0];
  }
  for (unsigned char& index : display.indices) index = 0;
  web_picture_shown(display.pixels);
  return true;
}

void display_store(unsigned offset, unsigned char colour) { display.indices[offset] = colour; }

void display_flush() { web_picture_done(); }

void display_text_mode() {
  web_text_shown();
  web_console_reset();
}

// The page always has its canvas.
unsigned display_missing(const char** words) {
  static const char missing[] = "no canvas";
  *words = missing;
  return sizeof missing - 1;
}

// Brings the RGBA pixels up to date with the indices stored so far.
WEB_EXPORT(picture_pixels) void web_picture_pixels() {
  for (unsigned i = 0; i < display_pixel_count; ++i) {
    display.pixels[i] = display.rgba[display.indices[i]];
  }
}
