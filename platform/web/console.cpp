// The text console: an 80x25 screen of cells that the page shows as text, code page 437 as
// Unicode, each cell with its PC text attribute.

#include "../console.h"

#include "../common/cp437.h"
#include "../common/shown_name.h"
#include "web.h"

namespace {

const unsigned columns = 80;
const unsigned rows = 25;
const unsigned cell_count = columns * rows;
// Light grey on black, as the page starts.
const unsigned char start_up_colour = 0x07;

// The cells are stored row by row at row * 80 + column. row and column mark where the next
// character goes, and colour is given to each new cell.
struct Console {
  unsigned code_points[cell_count];
  unsigned char attributes[cell_count];
  unsigned row;
  unsigned column;
  unsigned char colour;
};

Console console;

void fill(unsigned from, unsigned to) {
  for (unsigned i = from; i < to; ++i) {
    console.code_points[i] = ' ';
    console.attributes[i] = console.colour;
  }
}

// Every row moves up one and the bottom row is blanked in the current colour, so the write
// position stays on the last row.
void scroll_up() {
  for (unsigned i = columns; i < cell_count; ++i) {
    console.code_points[i - columns] = console.code_points[i];
    console.attributes[i - columns] = console.attributes[i];
  }
  fill(cell_count - columns, cell_count);
}

void next_line() {
  console.column = 0;
  if (console.row + 1 < rows) {
    ++console.row;
  } else {
    scroll_up();
  }
}

// Reaching column 80 wraps to the next line, so 80 characters followed by console_end_line leave a
// blank line.
void put(unsigned code_point) {
  const unsigned cell = console.row * columns + console.column;
  console.code_points[cell] = code_point;
  console.attributes[cell] = console.colour;
  if (++console.column == columns) next_line();
}

}  // namespace

void console_clear() {
  fill(0, cell_count);
  console.row = 0;
  console.column = 0;
  web_text_changed();
}

// The page is told once per call, not once per cell.
void console_write(const char* text, unsigned length) {
  for (unsigned i = 0; i < length; ++i) {
    put(cp437_to_unicode[static_cast<unsigned char>(text[i])]);
  }
  web_text_changed();
}

// The page's names are UTF-8, shown as every backend shows them.
void console_write_file_name(const char* name, unsigned length) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
  // Each piece takes piece.taken bytes and puts piece.length code points; the loop ends once every
  // byte is taken.
  while (length != 0) {
    const ShownPiece piece = next_shown_piece(bytes, length);
    for (unsigned i = 0; i < piece.length; ++i) put(piece.text[i]);
    bytes += piece.taken;
    length -= piece.taken;
  }
  web_text_changed();
}

void console_end_line() {
  next_line();
  web_text_changed();
}

void console_set_colour(unsigned char colour) {
  // Only the low four bits change, the background bits 4 to 6 stay, and bit 7 is dropped. For
  // example, current 0x17 with colour 0x0E gives 0x1E.
  console.colour = static_cast<unsigned char>((console.colour & 0x70) | (colour & 0x0F));
}

bool console_take_break() { return web_keyboard_take_break(); }

void web_console_start() { console.colour = start_up_colour; }

// The colour is restored first because fill gives the blank cells the current colour.
void web_console_reset() {
  console.colour = start_up_colour;
  console_clear();
}

WEB_EXPORT(text_code_points) const unsigned* web_text_code_points() { return console.code_points; }
WEB_EXPORT(text_attributes) const unsigned char* web_text_attributes() {
  return console.attributes;
}
