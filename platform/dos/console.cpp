// The text console: characters go straight into text memory in the current
// attribute; the BIOS only moves the cursor and scrolls.

#include "../console.h"

#include "../common/escaped_byte.h"
#include "dos.h"

extern "C" volatile unsigned char dos_break_noted;

// Set by the Ctrl+Break handler in start.S.
volatile unsigned char dos_break_noted;

namespace {

const unsigned short colour_text_memory = 0xB800;
const unsigned short monochrome_text_memory = 0xB000;
const unsigned char monochrome_text_mode = 0x07;
const unsigned char highest_colour_text_mode = 0x03;
const unsigned short bios_data_segment = 0x0040;
const unsigned bios_page_start = 0x4E;
const unsigned bios_last_row = 0x84;
const unsigned char blink = 0x80;
const unsigned char background = 0x70;

// The console writes on the page on display, which a program before may have turned
// from page 0 (INT 10h, AH=05h): the user sees what is written there.
struct Console {
  unsigned short text_memory;
  unsigned page_start;
  unsigned char page;
  unsigned columns;
  unsigned rows;
  unsigned char startup_attribute;
  unsigned char attribute;
  unsigned cursor_row;
  unsigned cursor_column;
};

Console console;

// INT 10h, AH=0Fh: AL is the video mode, AH the number of columns; BH, the page on
// display, is kept.
unsigned short video_mode_and_columns() {
  unsigned short ax = 0x0F00;
  unsigned short bx;
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "cc");
  console.page = static_cast<unsigned char>(bx >> 8);
  return ax;
}

// INT 10h, AH=08h: AH is the attribute under the cursor.
unsigned char attribute_under_cursor() {
  unsigned short ax = 0x0800;
  asm volatile("int $0x10" : "+a"(ax) : "b"(console.page << 8) : "cc");
  return static_cast<unsigned char>(ax >> 8);
}

// INT 10h, AH=02h: puts the cursor at the console's position.
void place_cursor() {
  asm volatile("int $0x10"
               :
               : "a"(0x0200), "b"(console.page << 8),
                 "d"(console.cursor_row << 8 | console.cursor_column)
               : "cc");
}

// INT 10h, AH=06h: scrolls the whole page on display up, filling in the current
// attribute; 0 lines clears it. Some BIOSes lose BP here.
void scroll_up(unsigned char lines) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               :
               : "a"(0x0600 | lines), "b"(console.attribute << 8), "c"(0),
                 "d"((console.rows - 1) << 8 | (console.columns - 1))
               : "cc", "memory");
}

void next_row() {
  console.cursor_column = 0;
  if (console.cursor_row + 1 < console.rows) {
    ++console.cursor_row;
  } else {
    scroll_up(1);
  }
}

void restart(unsigned short mode_and_columns) {
  const unsigned char mode = static_cast<unsigned char>(mode_and_columns);
  console.text_memory = mode == monochrome_text_mode ? monochrome_text_memory : colour_text_memory;
  console.page_start = far_load_word(bios_data_segment, bios_page_start);
  console.columns = mode_and_columns >> 8;
  // EGA and VGA BIOSes keep the last row's number; older ones only have 25 rows.
  const unsigned char last_row = far_load_byte(bios_data_segment, bios_last_row);
  console.rows = last_row != 0 ? last_row + 1u : 25u;
  console.attribute = console.startup_attribute;
  console.cursor_row = 0;
  console.cursor_column = 0;
}

}  // namespace

void console_start() {
  unsigned short mode_and_columns = video_mode_and_columns();
  const unsigned char mode = static_cast<unsigned char>(mode_and_columns);
  if (mode > highest_colour_text_mode && mode != monochrome_text_mode) {
    bios_set_video_mode(highest_colour_text_mode);
    mode_and_columns = video_mode_and_columns();
  }
  restart(mode_and_columns);
  console.startup_attribute = attribute_under_cursor() & ~blink;
  console.attribute = console.startup_attribute;
}

void console_restart_in_mode_3() { restart(video_mode_and_columns()); }

void console_clear() {
  scroll_up(0);
  console.cursor_row = 0;
  console.cursor_column = 0;
  place_cursor();
}

void console_write(const char* text, unsigned length) {
  for (unsigned i = 0; i < length; ++i) {
    const unsigned cell = console.cursor_row * console.columns + console.cursor_column;
    far_store_word(
        console.text_memory, console.page_start + 2 * cell,
        static_cast<unsigned short>(console.attribute << 8 | static_cast<unsigned char>(text[i])));
    if (++console.cursor_column == console.columns) next_row();
  }
  place_cursor();
}

// A name's bytes are characters of the code page on this screen, bar the controls.
void console_write_file_name(const char* name, unsigned length) {
  for (unsigned i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(name[i]);
    if (!is_control_byte(byte)) {
      console_write(name + i, 1);
      continue;
    }
    char spelled[escaped_byte_length];
    spell_escaped_byte(byte, spelled);
    console_write(spelled, escaped_byte_length);
  }
}

void console_end_line() {
  next_row();
  place_cursor();
}

void console_set_colour(unsigned char colour) {
  console.attribute = static_cast<unsigned char>((console.attribute & background) | colour);
}

bool console_take_break() {
  if (dos_break_noted == 0) return false;
  dos_break_noted = 0;
  return true;
}
