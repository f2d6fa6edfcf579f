// The console on the host: the terminal the program was started from, reached through
// its controlling terminal so that redirecting standard output captures nothing.

#include "../console.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "../common/cp437.h"
#include "../common/shown_name.h"
#include "../common/utf8.h"
#include "host_console.h"
#include "locale_text.h"
#include "output.h"
#include "run_loop.h"

namespace {

// The terminal's own colours stand for the start-up colour, which the host cannot read.
const int terminal_default = -1;

int descriptor = -2;
// No terminal at all (standard error a file or a pipe): plain lines, no sequences.
bool plain = false;
int current_colour = terminal_default;
int colour_on_terminal = terminal_default;
volatile int colours_changed = 0;

// Output goes through the shared buffer and out a line at a time; the console waits for
// a terminal that takes no more.
void flush_output() {
  output_set_descriptor(host_console_descriptor(), nullptr);
  output_send();
}

void put(const char* bytes, unsigned length) {
  output_set_descriptor(host_console_descriptor(), nullptr);
  output_put(bytes, length);
}

void put(const char* text) { put(text, static_cast<unsigned>(strlen(text))); }

// PC text colours count blue, green, red; ANSI ones red, green, blue.
const char ansi_from_pc[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

bool no_terminal() {
  host_console_descriptor();
  return plain;
}

void put_colour() {
  if (no_terminal() || current_colour == colour_on_terminal) return;
  colour_on_terminal = current_colour;
  colours_changed = 1;
  if (current_colour == terminal_default) return put("\x1b[39m");
  const char sgr[] = {'\x1b', '[', current_colour < 8 ? '3' : '9', ansi_from_pc[current_colour & 7],
                      'm'};
  put(sgr, sizeof sgr);
}

}  // namespace

int host_console_descriptor() {
  if (descriptor == -2) {
    descriptor = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) descriptor = STDERR_FILENO;
    plain = !isatty(descriptor);
  }
  return descriptor;
}

void host_console_restore() {
  if (colours_changed == 0) return;
  static const char reset[] = "\x1b[0m";
  if (write(host_console_descriptor(), reset, sizeof reset - 1) < 0) return;
}

void console_clear() {
  if (no_terminal()) return;
  put_colour();
  put("\x1b[H\x1b[2J");
  flush_output();
}

void console_write(const char* text, unsigned length) {
  put_colour();
  for (unsigned i = 0; i < length; ++i) {
    char utf8[5];
    utf8[encode_utf8(cp437_to_unicode[static_cast<unsigned char>(text[i])], utf8)] = 0;
    char spelled[8];
    put(spelled, host_locale_character(utf8, spelled));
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
  put(no_terminal() ? "\n" : "\r\n");
  flush_output();
}

void console_set_colour(unsigned char colour) { current_colour = colour & 15; }

bool console_take_break() { return run_loop_take_break(); }

// Called when the picture gives way to text again: the console starts over in its
// start-up colour.
void host_console_reset_colour() { current_colour = terminal_default; }
