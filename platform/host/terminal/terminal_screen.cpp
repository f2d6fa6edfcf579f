// The picture in the terminal the program runs in, for when no window can open (over SSH,
// in tmux, on a server console). Each character cell shows two pixels stacked: the upper
// half block in the upper pixel's colour over a background in the lower pixel's; where the
// locale's character set is not UTF-8, a space in one pixel's colour instead. Only
// cells that changed are sent, and a frame goes out in pieces with the keys read between,
// so that a slow link never keeps Esc waiting.

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>

#include "../../common/palette.h"
#include "../../display.h"
#include "../error_words.h"
#include "../key_events.h"
#include "../locale_text.h"
#include "../output.h"
#include "../screen.h"
#include "terminal_capabilities.h"
#include "terminal_colours.h"
#include "terminal_device.h"
#include "terminal_emitter.h"
#include "terminal_keys.h"

namespace {

const unsigned most_cells = display_pixel_count;

struct TerminalScreen {
  const unsigned char* picture;
  unsigned colour_codes[256];
  // Pixels stacked in one cell: 2 with half blocks, 1 with spaces.
  unsigned pixels_per_cell;
  unsigned columns;
  unsigned rows;
  unsigned scale;
  unsigned picture_columns;
  unsigned picture_rows;
  // What the terminal shows now, when shown_known.
  unsigned char shown_upper[most_cells];
  unsigned char shown_lower[most_cells];
  bool shown_known;
  Emitter emitter;
  // Set while a frame goes out: whether more frames come after it.
  bool drawing;
  // Output was dropped part way, so what the terminal has is unknown.
  bool cut;
};

TerminalScreen screen;

TerminalCapabilities read_capabilities() {
  TerminalEnvironment environment;
  environment.term = getenv("TERM");
  environment.colorterm = getenv("COLORTERM");
  environment.tmux = getenv("TMUX");
  environment.sty = getenv("STY");
  environment.utf8 = host_locale_is_utf8();
  return terminal_capabilities(environment);
}

void choose_colours(TerminalColourMode mode) {
  const bool truecolour = mode == terminal_truecolour;
  for (unsigned index = 0; index < 256; ++index) {
    const unsigned char* rgb = vga_palette[index];
    screen.colour_codes[index] = truecolour ? terminal_rgb_code(rgb) : terminal_nearest_of_256(rgb);
  }
}

// The smallest whole factor at which the picture fits the terminal.
void measure_terminal() {
  terminal_device_size(&screen.columns, &screen.rows);
  screen.scale = 1;
  const unsigned cell_height = screen.pixels_per_cell;
  while (display_width / screen.scale > screen.columns ||
         display_height / (cell_height * screen.scale) > screen.rows)
    ++screen.scale;
  screen.picture_columns = display_width / screen.scale;
  screen.picture_rows = display_height / (cell_height * screen.scale);
}

// The picture will not stay: Esc or a closed terminal stops it, or a keystroke ends the
// hold after the last frame.
bool picture_over() {
  return host_stop_requested() || (!screen.drawing && host_keystroke_or_break_waiting());
}

// While the terminal takes no more output: keys are read, and the rest of the frame is
// dropped once the picture is over.
bool wait_for_terminal(int descriptor) {
  for (;;) {
    if (picture_over()) return false;
    struct pollfd watched[2] = {{descriptor, POLLOUT, 0}, {terminal_device_input(), POLLIN, 0}};
    poll(watched, 2, -1);
    terminal_keys_take();
    if (watched[0].revents != 0) return !picture_over();
  }
}

void send() {
  if (!output_send()) {
    // What was dropped may have been part of a sequence: start over from nothing known.
    screen.cut = true;
    screen.shown_known = false;
    emitter_forget(&screen.emitter, screen.columns);
  }
}

void make_room() {
  if (output_room() < emitter_most_bytes) send();
}

void clear_to_black() {
  make_room();
  output_added(emit_clear(&screen.emitter, screen.colour_codes[0], output_end()));
  screen.shown_known = false;
}

// Sends the cells that differ from what the terminal shows; stops when the picture is
// over, leaving the rest for a later frame.
void draw_changes() {
  if (terminal_device_take_redraw()) {
    measure_terminal();
    emitter_forget(&screen.emitter, screen.columns);
    clear_to_black();
  }
  const bool everything = !screen.shown_known;
  screen.shown_known = true;
  for (unsigned row = 0; row < screen.picture_rows; ++row) {
    const unsigned char* upper_line =
        screen.picture + screen.pixels_per_cell * row * screen.scale * display_width;
    const unsigned char* lower_line =
        upper_line + (screen.pixels_per_cell - 1) * screen.scale * display_width;
    for (unsigned column = 0; column < screen.picture_columns; ++column) {
      const unsigned char upper = upper_line[column * screen.scale];
      const unsigned char lower = lower_line[column * screen.scale];
      const unsigned cell = row * screen.picture_columns + column;
      if (!everything && screen.shown_upper[cell] == upper && screen.shown_lower[cell] == lower)
        continue;
      make_room();
      if (!screen.shown_known) {
        // Cut short: the whole picture goes out again next time.
        return;
      }
      output_added(screen.pixels_per_cell == 2
                       ? emit_cell(&screen.emitter, column, row, screen.colour_codes[upper],
                                   screen.colour_codes[lower], output_end())
                       : emit_space_cell(&screen.emitter, column, row, screen.colour_codes[upper],
                                         output_end()));
      screen.shown_upper[cell] = upper;
      screen.shown_lower[cell] = lower;
    }
  }
  send();
}

void present(bool drawing) {
  screen.drawing = drawing;
  if (picture_over()) return;
  terminal_device_hold();
  draw_changes();
}

void start_picture() {
  measure_terminal();
  emitter_forget(&screen.emitter, screen.columns);
  screen.shown_known = false;
  screen.cut = false;
  screen.drawing = true;
  terminal_keys_reset();
  output_set_descriptor(terminal_device_output(), wait_for_terminal);
  clear_to_black();
  draw_changes();
}

// Says why there is no terminal to draw on: none at all, or the system's reason.
void lacks_terminal(int error) {
  if (error == ENXIO || error == ENOTTY || error == ENOENT) {
    host_screen_lacks("no terminal");
    return;
  }
  char words[128] = "cannot open the terminal: ";
  const unsigned said = static_cast<unsigned>(strlen(words));
  host_error_words(error, words + said, sizeof words - said);
  host_screen_lacks(words);
}

HostScreenOpen open_terminal(const unsigned char* picture) {
  const TerminalCapabilities capabilities = read_capabilities();
  if (capabilities.colours == terminal_dumb) {
    host_screen_lacks("a dumb terminal (TERM=dumb), which cannot show a picture");
    return host_screen_unavailable;
  }
  if (!terminal_device_open()) {
    lacks_terminal(errno);
    return host_screen_unavailable;
  }
  screen.picture = picture;
  // Kept where the terminal says 0x0.
  terminal_fallback_size(getenv("COLUMNS"), getenv("LINES"), &screen.columns, &screen.rows);
  screen.pixels_per_cell = capabilities.cells == terminal_half_blocks ? 2 : 1;
  choose_colours(capabilities.colours);
  start_picture();
  return host_screen_opened;
}

void pump_events() {
  if (terminal_device_take_redraw()) {
    measure_terminal();
    emitter_forget(&screen.emitter, screen.columns);
    clear_to_black();
    draw_changes();
  }
  terminal_keys_take();
}

int event_descriptor() { return terminal_device_events(); }

void close_terminal() {
  if (!screen.cut && !output_send()) screen.cut = true;
  terminal_device_close(screen.cut);
}

double frame_interval() { return 1.0 / 30; }

}  // namespace

const HostScreen host_terminal_screen = {
    open_terminal,    present,        pump_events,    terminal_keys_take,
    event_descriptor, close_terminal, frame_interval, terminal_device_restore_from_signal};
