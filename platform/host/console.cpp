// The console on the host: text in the locale's character set on the console's stream,
// in the console's colours.

#include "../console.h"

#include <string.h>

#include "../common/shown_name.h"
#include "console_colours.h"
#include "console_stream.h"
#include "key_events.h"
#include "locale_text.h"
#include "output.h"

namespace {

// Output goes through the shared buffer and out a line at a time; the console waits for
// a terminal that takes no more.
void flush_output() {
  output_set_descriptor(console_stream_descriptor(), nullptr);
  output_send();
}

void put(const char* bytes, unsigned length) {
  output_set_descriptor(console_stream_descriptor(), nullptr);
  output_put(bytes, length);
}

void put(const char* text) { put(text, static_cast<unsigned>(strlen(text))); }

void put_colour() {
  if (console_stream_is_plain()) return;
  char sgr[8];
  put(sgr, console_colours_change(sgr));
}

}  // namespace

void console_clear() {
  if (console_stream_is_plain()) return;
  put_colour();
  put("\x1b[H\x1b[2J");
  flush_output();
}

void console_write(const char* text, unsigned length) {
  put_colour();
  for (unsigned i = 0; i < length; ++i) {
    char spelled[8];
    put(spelled, host_locale_cp437_character(static_cast<unsigned char>(text[i]), spelled));
  }
  flush_output();
}

void console_write_file_name(const char* name, unsigned length) {
  put_colour();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
  while (length != 0) {
    const ShownPiece piece = next_shown_piece(bytes, length);
    char shown[4];
    put(shown, shown_piece_utf8(piece, shown));
    bytes += piece.taken;
    length -= piece.taken;
  }
  flush_output();
}

void console_end_line() {
  put(console_stream_is_plain() ? "\n" : "\r\n");
  flush_output();
}

void console_set_colour(unsigned char colour) { console_colours_set(colour); }

bool console_take_break() { return host_take_break(); }
