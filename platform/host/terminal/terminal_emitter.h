#ifndef QUARVEL_PLATFORM_HOST_TERMINAL_EMITTER_H
#define QUARVEL_PLATFORM_HOST_TERMINAL_EMITTER_H

// The bytes that draw on a terminal: cursor moves, colours and cells of the picture,
// each sent only when it changes what the terminal has. Writes into memory only.

// The most bytes one call below writes.
const unsigned emitter_most_bytes = 64;

struct Emitter {
  unsigned columns;  // the terminal's width, where its cursor stops to wrap
  // What the terminal has now; emitter_unknown where it cannot be told.
  unsigned cursor_column;
  unsigned cursor_row;
  unsigned foreground;
  unsigned background;
};

const unsigned emitter_unknown = ~0u;

// Forgets what the terminal has, as after output that was cut short.
void emitter_forget(Emitter* emitter, unsigned columns);

// Each writes at out and returns the count of bytes written.
// The cell's upper half in the foreground colour code over the background one.
unsigned emit_cell(Emitter* emitter, unsigned column, unsigned row, unsigned foreground,
                   unsigned background, char* out);
// The cell as a space in the background colour code alone, for terminals that cannot show
// the half block.
unsigned emit_space_cell(Emitter* emitter, unsigned column, unsigned row, unsigned background,
                         char* out);
// The whole screen in a background colour code.
unsigned emit_clear(Emitter* emitter, unsigned background, char* out);

#endif
