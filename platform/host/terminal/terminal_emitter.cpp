/*
 * Builds the escape-sequence bytes that draw cells into a caller's buffer. Each call moves the
 * cursor and changes colours only where the Emitter's record of the terminal differs, then writes
 * the glyph and updates that record. Because the record persists across calls, every returned byte
 * must reach the terminal in order, or emitter_forget must be called before drawing again.
 */
#include "terminal_emitter.h"

#include "terminal_colours.h"

namespace {

const char upper_half_block[] = "\xe2\x96\x80";

struct Writer {
  char* out;
  unsigned length;
};

void put(Writer* writer, const char* text) {
  // Writes without a bound, so the caller's out must have room for the whole call, which the
  // header gives as emitter_most_bytes.
  for (; *text != 0; ++text) writer->out[writer->length++] = *text;
}

void put_number(Writer* writer, unsigned number) {
  // Ten digits hold any 32-bit unsigned; digits are gathered lowest first and written back
  // reversed (256 gives 6, 5, 2 and then "256"), and the do-while makes 0 print as "0".
  char digits[10];
  unsigned count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count != 0) writer->out[writer->length++] = digits[--count];
}

void put_colour_code(Writer* writer, const char* layer, unsigned code) {
  put(writer, layer);
  // With the flag set, the low 24 bits are packed red, green and blue (0xFF8000 sends
  // ";2;255;128;0"); otherwise the code is a palette index sent as ";5;n".
  if (code & terminal_rgb_flag) {
    put(writer, ";2;");
    put_number(writer, code >> 16 & 255);
    put(writer, ";");
    put_number(writer, code >> 8 & 255);
    put(writer, ";");
    put_number(writer, code & 255);
  } else {
    put(writer, ";5;");
    put_number(writer, code);
  }
}

void set_colours(Emitter* emitter, Writer* writer, unsigned foreground, unsigned background) {
  const bool new_foreground = foreground != emitter->foreground;
  const bool new_background = background != emitter->background;
  if (!new_foreground && !new_background) return;
  put(writer, "\x1b[");
  if (new_foreground) put_colour_code(writer, "38", foreground);
  // Both changes share one sequence, as in "\x1b[38;5;9;48;5;0m".
  if (new_foreground && new_background) put(writer, ";");
  if (new_background) put_colour_code(writer, "48", background);
  put(writer, "m");
  emitter->foreground = foreground;
  emitter->background = background;
}

void move_cursor(Emitter* emitter, Writer* writer, unsigned column, unsigned row) {
  if (column == emitter->cursor_column && row == emitter->cursor_row) return;
  put(writer, "\x1b[");
  // Terminal positions count from 1, so cell 0,0 is sent as "\x1b[1;1H".
  put_number(writer, row + 1);
  put(writer, ";");
  put_number(writer, column + 1);
  put(writer, "H");
  emitter->cursor_column = column;
  emitter->cursor_row = row;
}

}  // namespace

void emitter_forget(Emitter* emitter, unsigned columns) {
  emitter->columns = columns;
  emitter->cursor_column = emitter->cursor_row = emitter_unknown;
  emitter->foreground = emitter->background = emitter_unknown;
}

unsigned emit_cell(Emitter* emitter, unsigned column, unsigned row, unsigned foreground,
                   unsigned background, char* out) {
  Writer writer = {out, 0};
  move_cursor(emitter, &writer, column, row);
  set_colours(emitter, &writer, foreground, background);
  put(&writer, upper_half_block);
  // At the right edge the terminal's cursor waits to wrap; where it is then is no sure thing.
  emitter->cursor_column = column + 1 < emitter->columns ? column + 1 : emitter_unknown;
  return writer.length;
}

unsigned emit_space_cell(Emitter* emitter, unsigned column, unsigned row, unsigned background,
                         char* out) {
  Writer writer = {out, 0};
  move_cursor(emitter, &writer, column, row);
  // Passing the recorded foreground keeps set_colours from sending a foreground change that a
  // space would not show.
  set_colours(emitter, &writer, emitter->foreground, background);
  put(&writer, " ");
  emitter->cursor_column = column + 1 < emitter->columns ? column + 1 : emitter_unknown;
  return writer.length;
}

unsigned emit_clear(Emitter* emitter, unsigned background, char* out) {
  Writer writer = {out, 0};
  // Only the background matters to a clear; the foreground stays as it is.
  if (background != emitter->background) {
    put(&writer, "\x1b[");
    put_colour_code(&writer, "48", background);
    put(&writer, "m");
    emitter->background = background;
  }
  put(&writer, "\x1b[2J");
  return writer.length;
}
