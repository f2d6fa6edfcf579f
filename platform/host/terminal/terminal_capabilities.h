#ifndef QUARVEL_PLATFORM_HOST_TERMINAL_TERMINAL_CAPABILITIES_H
#define QUARVEL_PLATFORM_HOST_TERMINAL_TERMINAL_CAPABILITIES_H

// What the terminal the program runs in can show, told by its environment: TERM, COLORTERM,
// the locale's character set and the multiplexer it runs in, read once into one value; and
// its size where it says none. Pure, so that every case is a row of a table.

// How the terminal is told a colour.
enum TerminalColourMode {
  terminal_truecolour,   // 24-bit red, green and blue
  terminal_256_colours,  // the nearest of xterm's 256; always inside GNU screen
  terminal_dumb,         // none: no colours and no cursor addressing, so no picture
};

// What one character cell of the picture shows.
enum TerminalCells {
  terminal_half_blocks,  // two pixels: the upper half block over a background
  terminal_spaces,       // one pixel: a space in its colour, where the locale has no half block
};

enum TerminalMultiplexer {
  terminal_no_multiplexer,
  terminal_in_tmux,
  terminal_in_gnu_screen,
};

// The environment as read: each variable's value, or null where it is not set.
struct TerminalEnvironment {
  const char* term;
  const char* colorterm;
  const char* tmux;  // TMUX, which tmux sets for the programs it runs
  const char* sty;   // STY, which GNU screen sets for the programs it runs
  bool utf8;         // the locale's character set is UTF-8
};

struct TerminalCapabilities {
  TerminalColourMode colours;
  TerminalCells cells;
  TerminalMultiplexer multiplexer;
};

TerminalCapabilities terminal_capabilities(const TerminalEnvironment& environment);

// The size to take where the terminal says 0x0 (a serial console, some containers): COLUMNS
// and LINES, each where it is a whole number from 1 to 9999 (null where unset), else 80x24.
void terminal_fallback_size(const char* columns, const char* lines, unsigned* fallback_columns,
                            unsigned* fallback_rows);

#endif
