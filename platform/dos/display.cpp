// The picture on the VGA: mode 13h, one byte a pixel in the memory at A000h.

#include "../display.h"

#include "dos.h"

namespace {

const unsigned short vga_graphics_memory = 0xA000;
const unsigned char vga_320x200x256 = 0x13;
const unsigned char colour_text_80x25 = 0x03;
const unsigned short bios_data_segment = 0x0040;
const unsigned bios_video_flags = 0x89;
const unsigned char default_palette_loading_off = 0x08;
const unsigned palette_register_count = 17;  // 16 and the border
const unsigned colour_register_count = 256;

// A program before may have told the BIOS not to load the default palette when it sets a
// mode, and set colours of its own. The picture is shown in the default palette all the
// same, and the program's colours and setting are given back with the text.
struct Display {
  bool palette_kept;
  unsigned char palette_registers[palette_register_count];
  unsigned char colour_registers[3 * colour_register_count];
};

Display display;

// INT 10h, AX=1A00h: AL is 1Ah where the BIOS knows the function, BL the active
// display's code: 07h and 08h for a VGA, 0Ah to 0Ch for an MCGA; below are the older
// adapters.
bool has_mode_13h() {
  unsigned short ax = 0x1A00;
  unsigned short bx;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax), "=b"(bx) : : "cc");
  const unsigned char code = static_cast<unsigned char>(bx);
  return static_cast<unsigned char>(ax) == 0x1A && code >= 0x07 && code <= 0x0C;
}

// INT 10h, AH=10h: the 16 palette registers and the border, then the 256 colour
// registers, between the VGA and the buffers at ES:DX. AL=09h and 17h read them, 02h
// and 12h write them.
void move_palette(unsigned short registers_function, unsigned short colours_function) {
  asm volatile(
      "pushl %%ebp\n\t"
      "movw %[registers], %%dx\n\t"
      "int $0x10\n\t"
      "movw %%si, %%ax\n\t"
      "xorw %%bx, %%bx\n\t"
      "movw %[count], %%cx\n\t"
      "movw %[colours], %%dx\n\t"
      "int $0x10\n\t"
      "popl %%ebp"
      : "+a"(registers_function)
      : "S"(colours_function), [registers] "i"(display.palette_registers),
        [colours] "i"(display.colour_registers), [count] "i"(colour_register_count)
      : "bx", "cx", "dx", "cc", "memory");
}

// INT 10h, AH=12h, BL=31h: whether the BIOS loads the default palette when it sets a
// mode (AL=00h) or not (01h).
void load_default_palette_with_modes(bool load) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               :
               : "a"(load ? 0x1200 : 0x1201), "b"(0x31)
               : "cc");
}

}  // namespace

bool display_graphics_mode() {
  if (!has_mode_13h()) return false;
  keyboard_forget_escape();
  display.palette_kept =
      (far_load_byte(bios_data_segment, bios_video_flags) & default_palette_loading_off) != 0;
  if (display.palette_kept) {
    move_palette(0x1009, 0x1017);
    load_default_palette_with_modes(true);
  }
  bios_set_video_mode(vga_320x200x256);
  return true;
}

void display_store(unsigned offset, unsigned char colour) {
  far_store_byte(vga_graphics_memory, offset, colour);
}

// Stored pixels are on the screen already.
void display_flush() {}

void display_text_mode() {
  if (display.palette_kept) load_default_palette_with_modes(false);
  bios_set_video_mode(colour_text_80x25);
  if (display.palette_kept) move_palette(0x1002, 0x1012);
  console_restart_in_mode_3();
}

unsigned display_missing(const char** words) {
  static const char no_vga[] = "no VGA";
  *words = no_vga;
  return sizeof no_vga - 1;
}
