// The picture on the VGA: mode 13h, one byte a pixel in the memory at A000h.

#include "../display.h"

#include "dos.h"

namespace {
const unsigned short vga_graphics_memory = 0xA000;
const unsigned char vga_320x200x256 = 0x13;
const unsigned char colour_text_80x25 = 0x03;
}  // namespace

bool display_graphics_mode() {
  bios_set_video_mode(vga_320x200x256);
  return true;
}

void display_store(unsigned offset, unsigned char colour) {
  far_store_byte(vga_graphics_memory, offset, colour);
}

// Stored pixels are on the screen already.
void display_flush() {}

void display_text_mode() {
  bios_set_video_mode(colour_text_80x25);
  console_restart_in_mode_3();
}

unsigned display_missing(const char** words) {
  static const char no_vga[] = "no VGA";
  *words = no_vga;
  return sizeof no_vga - 1;
}
