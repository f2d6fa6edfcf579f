#include "console_colours.h"

#include <unistd.h>

#include "console_stream.h"

namespace {

// The terminal's own colours stand for the start-up colour, which the host cannot read.
const int terminal_default = -1;

// PC text colours count blue, green, red; ANSI ones red, green, blue.
const char ansi_from_pc[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

struct ConsoleColours {
  int current;
  int on_terminal;
  // Read from a signal handler.
  volatile int changed;
};

ConsoleColours colours = {terminal_default, terminal_default, 0};

}  // namespace

void console_colours_set(unsigned char colour) { colours.current = colour & 15; }

void console_colours_reset() { colours.current = terminal_default; }

unsigned console_colours_change(char* out) {
  if (colours.current == colours.on_terminal) return 0;
  colours.on_terminal = colours.current;
  colours.changed = 1;
  // Both are five bytes: ESC [ 3 9 m, or ESC [ then 3 or 9 for dark or bright, the colour, m.
  const char to_default[] = "\x1b[39m";
  for (unsigned i = 0; i < 5; ++i) out[i] = to_default[i];
  if (colours.current != terminal_default) {
    out[2] = colours.current < 8 ? '3' : '9';
    out[3] = ansi_from_pc[colours.current & 7];
  }
  return 5;
}

void console_colours_restore() {
  if (colours.changed == 0) return;
  static const char reset[] = "\x1b[0m";
  if (write(console_stream_descriptor(), reset, sizeof reset - 1) < 0) return;
}
