#include "terminal_capabilities.h"

namespace {

bool is(const char* value, const char* expected) {
  if (value == nullptr) return false;
  for (; *value == *expected; ++value, ++expected) {
    if (*value == 0) return true;
  }
  return false;
}

bool starts_with(const char* value, const char* start) {
  if (value == nullptr) return false;
  for (; *start != 0; ++value, ++start) {
    if (*value != *start) return false;
  }
  return true;
}

bool set(const char* value) { return value != nullptr && value[0] != 0; }

// GNU screen sets STY; tmux sets TERM to screen too, so TERM says screen only outside
// tmux. With STY set, screen is on the way out whether tmux runs inside it or it in tmux.
bool in_gnu_screen(const TerminalEnvironment& environment) {
  return set(environment.sty) ||
         (!set(environment.tmux) && starts_with(environment.term, "screen"));
}

// GNU screen passes COLORTERM on from the terminal it runs in but shows no 24-bit colour.
TerminalColourMode colour_mode(const TerminalEnvironment& environment) {
  if (is(environment.term, "dumb")) return terminal_dumb;
  if (in_gnu_screen(environment)) return terminal_256_colours;
  if (is(environment.colorterm, "truecolor") || is(environment.colorterm, "24bit")) {
    return terminal_truecolour;
  }
  return terminal_256_colours;
}

// tmux's own variable is asked first.
TerminalMultiplexer multiplexer(const TerminalEnvironment& environment) {
  if (set(environment.tmux)) return terminal_in_tmux;
  if (in_gnu_screen(environment)) return terminal_in_gnu_screen;
  return terminal_no_multiplexer;
}

// A count of cells: a whole number from 1 to 9999, digits alone; 0 where it is none.
unsigned cell_count(const char* value) {
  if (value == nullptr || *value == 0) return 0;
  unsigned count = 0;
  for (; *value != 0; ++value) {
    if (*value < '0' || *value > '9') return 0;
    count = count * 10 + static_cast<unsigned>(*value - '0');
    if (count > 9999) return 0;
  }
  return count;
}

}  // namespace

TerminalCapabilities terminal_capabilities(const TerminalEnvironment& environment) {
  TerminalCapabilities capabilities;
  capabilities.colours = colour_mode(environment);
  capabilities.cells = environment.utf8 ? terminal_half_blocks : terminal_spaces;
  capabilities.multiplexer = multiplexer(environment);
  return capabilities;
}

void terminal_fallback_size(const char* columns, const char* lines, unsigned* fallback_columns,
                            unsigned* fallback_rows) {
  const unsigned from_columns = cell_count(columns);
  const unsigned from_lines = cell_count(lines);
  *fallback_columns = from_columns != 0 ? from_columns : 80;
  *fallback_rows = from_lines != 0 ? from_lines : 24;
}
