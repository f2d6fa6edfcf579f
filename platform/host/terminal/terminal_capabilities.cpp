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

TerminalColourMode colour_mode(const TerminalEnvironment& environment) {
  if (is(environment.term, "dumb")) return terminal_dumb;
  if (is(environment.colorterm, "truecolor") || is(environment.colorterm, "24bit")) {
    return terminal_truecolour;
  }
  return terminal_256_colours;
}

// tmux sets TERM to screen too, so its own variable is asked first.
TerminalMultiplexer multiplexer(const TerminalEnvironment& environment) {
  if (set(environment.tmux)) return terminal_in_tmux;
  if (set(environment.sty) || starts_with(environment.term, "screen")) {
    return terminal_in_gnu_screen;
  }
  return terminal_no_multiplexer;
}

}  // namespace

TerminalCapabilities terminal_capabilities(const TerminalEnvironment& environment) {
  TerminalCapabilities capabilities;
  capabilities.colours = colour_mode(environment);
  capabilities.cells = environment.utf8 ? terminal_half_blocks : terminal_spaces;
  capabilities.multiplexer = multiplexer(environment);
  return capabilities;
}
