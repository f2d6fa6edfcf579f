// The picture in the terminal the program runs in, for when no window can open (over SSH,
// in tmux, on a server console). Each character cell shows two pixels stacked: the upper
// half block in the upper pixel's colour over a background in the lower pixel's. The
// keyboard is the same terminal in raw mode.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host.h"

namespace {

// A lone ESC byte is the Esc key; the rest of a key's escape sequence comes with it
// at once, so a short wait tells the two apart.
const int escape_sequence_wait_ms = 10;

// What gives the terminal back, also from a signal handler: the user's screen and
// cursor. The alternate screen is cleared first, so that a terminal without one (the
// Linux console) is left blank rather than with the picture.
const char leave_sequence[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
const char enter_sequence[] = "\x1b[?1049h\x1b[?25l";
const char upper_half_block[] = "\xe2\x96\x80";

// The terminal as it was before raw mode, for every way out.
struct termios saved_modes;
volatile sig_atomic_t terminal_taken = 0;
int input_fd = -1;
int output_fd = -1;
int events_fd = -1;
int resize_pipe[2] = {-1, -1};
volatile sig_atomic_t resize_noticed = 0;
struct sigaction previous_resize_action;

// ---- Output: gathered into one buffer so a frame takes few write calls.

char output[128 * 1024];
unsigned output_length = 0;

void flush_output() {
  const char* bytes = output;
  while (output_length != 0) {
    const ssize_t written = write(output_fd, bytes, output_length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    output_length -= static_cast<unsigned>(written);
  }
  output_length = 0;
}

void put(const char* bytes, unsigned length) {
  if (output_length + length > sizeof output) flush_output();
  memcpy(output + output_length, bytes, length);
  output_length += length;
}

void put(const char* text) { put(text, static_cast<unsigned>(strlen(text))); }

void put_number(unsigned number) {
  char digits[10];
  unsigned count = 0;
  do {
    digits[sizeof digits - ++count] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  put(digits + sizeof digits - count, count);
}

// ---- Colours: a code per palette entry, either 24-bit RGB or an xterm colour number.

const unsigned rgb_code_flag = 1u << 24;
bool truecolour = false;
unsigned colour_codes[256];

bool terminal_has_truecolour() {
  const char* colorterm = getenv("COLORTERM");
  return colorterm != nullptr &&
         (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0);
}

void xterm_colour_rgb(unsigned number, unsigned rgb[3]) {
  static const unsigned cube_levels[6] = {0, 95, 135, 175, 215, 255};
  if (number >= 232) {
    rgb[0] = rgb[1] = rgb[2] = 8 + 10 * (number - 232);
    return;
  }
  const unsigned cube = number - 16;
  rgb[0] = cube_levels[cube / 36];
  rgb[1] = cube_levels[cube / 6 % 6];
  rgb[2] = cube_levels[cube % 6];
}

// The nearest colour of the 6x6x6 cube and the grey ramp; the first 16 follow the
// terminal's theme, so they are never chosen.
unsigned nearest_xterm_colour(const unsigned char rgb[3]) {
  unsigned best = 16;
  unsigned best_distance = ~0u;
  for (unsigned number = 16; number < 256; ++number) {
    unsigned candidate[3];
    xterm_colour_rgb(number, candidate);
    unsigned distance = 0;
    for (unsigned i = 0; i < 3; ++i) {
      const int difference = static_cast<int>(candidate[i]) - rgb[i];
      distance += static_cast<unsigned>(difference * difference);
    }
    if (distance < best_distance) best = number, best_distance = distance;
  }
  return best;
}

void choose_colours() {
  truecolour = terminal_has_truecolour();
  for (unsigned index = 0; index < 256; ++index) {
    const unsigned char* rgb = host_palette[index];
    colour_codes[index] = truecolour ? rgb_code_flag | rgb[0] << 16 | rgb[1] << 8 | rgb[2]
                                     : nearest_xterm_colour(rgb);
  }
}

// ---- What the terminal shows now, so that only changes are sent.

const unsigned most_cells = display_width * (display_height / 2);
unsigned terminal_columns = 80;
unsigned terminal_rows = 25;
unsigned scale = 4;
unsigned picture_columns = 80;
unsigned picture_rows = 25;
unsigned char shown_upper[most_cells];
unsigned char shown_lower[most_cells];
bool shown_known = false;
const unsigned unknown = ~0u;
unsigned cursor_column = unknown;
unsigned cursor_row = unknown;
unsigned foreground_code = unknown;
unsigned background_code = unknown;

void put_colour_code(const char* layer, unsigned code) {
  put(layer);
  if (code & rgb_code_flag) {
    put(";2;");
    put_number(code >> 16 & 255);
    put(";");
    put_number(code >> 8 & 255);
    put(";");
    put_number(code & 255);
  } else {
    put(";5;");
    put_number(code);
  }
}

void set_colours(unsigned foreground, unsigned background) {
  const bool new_foreground = foreground != foreground_code;
  const bool new_background = background != background_code;
  if (!new_foreground && !new_background) return;
  put("\x1b[");
  if (new_foreground) put_colour_code("38", foreground);
  if (new_foreground && new_background) put(";");
  if (new_background) put_colour_code("48", background);
  put("m");
  foreground_code = foreground;
  background_code = background;
}

void move_cursor(unsigned column, unsigned row) {
  if (column == cursor_column && row == cursor_row) return;
  put("\x1b[");
  put_number(row + 1);
  put(";");
  put_number(column + 1);
  put("H");
  cursor_column = column;
  cursor_row = row;
}

void put_cell(unsigned column, unsigned row, unsigned char upper, unsigned char lower) {
  move_cursor(column, row);
  set_colours(colour_codes[upper], colour_codes[lower]);
  put(upper_half_block);
  // At the right edge the terminal's cursor waits to wrap; where it is then is no sure thing.
  cursor_column = column + 1 < terminal_columns ? column + 1 : unknown;
}

// The smallest whole factor at which the picture fits the terminal.
void measure_terminal() {
  struct winsize size;
  if (ioctl(input_fd, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0) {
    terminal_columns = size.ws_col;
    terminal_rows = size.ws_row;
  }
  scale = 1;
  while (display_width / scale > terminal_columns || display_height / (2 * scale) > terminal_rows)
    ++scale;
  picture_columns = display_width / scale;
  picture_rows = display_height / (2 * scale);
}

void clear_to_black() {
  set_colours(foreground_code, colour_codes[0]);
  put("\x1b[2J");
  shown_known = false;
}

void take_resize() {
  if (resize_noticed == 0) return;
  resize_noticed = 0;
  char drained[64];
  while (read(resize_pipe[0], drained, sizeof drained) > 0) {
  }
  measure_terminal();
  clear_to_black();
}

void draw_changes() {
  take_resize();
  for (unsigned row = 0; row < picture_rows; ++row) {
    const unsigned char* upper_line = host_framebuffer + 2 * row * scale * display_width;
    const unsigned char* lower_line = upper_line + scale * display_width;
    for (unsigned column = 0; column < picture_columns; ++column) {
      const unsigned char upper = upper_line[column * scale];
      const unsigned char lower = lower_line[column * scale];
      const unsigned cell = row * picture_columns + column;
      if (shown_known && shown_upper[cell] == upper && shown_lower[cell] == lower) continue;
      put_cell(column, row, upper, lower);
      shown_upper[cell] = upper;
      shown_lower[cell] = lower;
    }
  }
  shown_known = true;
  flush_output();
}

// ---- Input: bytes from the terminal become key events; escape sequences that are no
// keys (focus and mouse reports, answers to queries) are dropped.

enum InputState {
  ground,
  after_escape,
  control_sequence,
  mouse_report,
  single_shift,
  control_string,
  control_string_escape,
};

InputState input_state = ground;
char sequence[32];
unsigned sequence_length = 0;
unsigned mouse_bytes_left = 0;

void escape_key() {
  // Down and up at once: the latch keeps it for the viewer's next Esc test.
  host_key_escape(true);
  host_key_escape(false);
  host_key_stroke();
}

bool is_one_of(const char* set, unsigned char byte) {
  return byte != 0 && strchr(set, byte) != nullptr;
}

bool sequence_is(const char* text) {
  return sequence_length == strlen(text) && memcmp(sequence, text, sequence_length) == 0;
}

// A modified F3 (CSI 1;m R) and a cursor position report share their form; the report
// only comes when asked for, which this program never does, bar those modifiers.
bool is_modified_f3() {
  return sequence_length >= 3 && sequence_length <= 4 && sequence[0] == '1' && sequence[1] == ';';
}

bool control_sequence_is_key(char final) {
  if (sequence_length != 0 && is_one_of("<=>?", sequence[0])) return false;
  for (unsigned i = 0; i < sequence_length; ++i) {
    if (sequence[i] < 0x30) return false;  // intermediates: only in answers
  }
  switch (final) {
    case 'I':  // focus in and out
    case 'O':
      return sequence_length != 0;
    case 'M':  // mouse reports
    case 'c':  // answers to queries
    case 'n':
    case 't':
    case 'x':
    case 'y':
      return false;
    case 'R':
      return sequence_length == 0 || is_modified_f3();
    case '~':  // pasted text is framed by 200~ and 201~; it is no key itself
      return !sequence_is("200") && !sequence_is("201");
    default:
      return true;
  }
}

void finish_control_sequence(char final) {
  input_state = ground;
  if (final == 'M' && sequence_length == 0) {
    // The old mouse report: three bytes of any value follow.
    input_state = mouse_report;
    mouse_bytes_left = 3;
    return;
  }
  if (control_sequence_is_key(final)) host_key_stroke();
}

void take_byte(unsigned char byte);

void take_ground_byte(unsigned char byte) {
  if (byte == 0x1b) {
    input_state = after_escape;
  } else if (byte == 0x03) {
    host_note_break();  // Ctrl+C, which raw mode delivers as a byte: this platform's Ctrl+Break
  } else if (byte < 0x80 || byte > 0xBF) {
    host_key_stroke();  // a UTF-8 character counts once, at its first byte
  }
}

void take_byte_after_escape(unsigned char byte) {
  input_state = ground;
  if (byte == '[') {
    input_state = control_sequence;
    sequence_length = 0;
  } else if (byte == 'O') {
    input_state = single_shift;
  } else if (is_one_of("]P_^X", byte)) {
    input_state = control_string;
  } else if (byte == 0x1b) {
    escape_key();
    input_state = after_escape;
  } else if (byte < 0x20) {
    escape_key();
    take_ground_byte(byte);
  } else {
    host_key_stroke();  // Alt and a key
  }
}

void take_control_sequence_byte(unsigned char byte) {
  if (byte >= 0x40 && byte <= 0x7E) return finish_control_sequence(static_cast<char>(byte));
  if (byte >= 0x20 && byte <= 0x3F) {
    if (sequence_length < sizeof sequence) sequence[sequence_length++] = static_cast<char>(byte);
    return;
  }
  // Not part of a sequence after all: the sequence is dropped and the byte taken anew.
  input_state = ground;
  take_byte(byte);
}

void take_byte(unsigned char byte) {
  switch (input_state) {
    case ground:
      return take_ground_byte(byte);
    case after_escape:
      return take_byte_after_escape(byte);
    case control_sequence:
      return take_control_sequence_byte(byte);
    case mouse_report:
      if (--mouse_bytes_left == 0) input_state = ground;
      return;
    case single_shift:
      input_state = ground;
      return host_key_stroke();
    case control_string:
      if (byte == 0x07) input_state = ground;
      if (byte == 0x1b) input_state = control_string_escape;
      return;
    case control_string_escape:
      // ESC \ ends the string; any other ESC starts something new.
      input_state = byte == '\\' ? ground : after_escape;
      if (byte != '\\') take_byte(byte);
      return;
  }
}

bool more_input_within(int milliseconds) {
  struct pollfd watched = {input_fd, POLLIN, 0};
  return poll(&watched, 1, milliseconds) != 0;
}

void read_input() {
  unsigned char bytes[256];
  for (;;) {
    const ssize_t got = read(input_fd, bytes, sizeof bytes);
    if (got > 0) {
      for (ssize_t i = 0; i < got; ++i) take_byte(bytes[i]);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      host_key_close();  // the terminal is gone
      return;
    }
    if (input_state != after_escape) return;
    if (!more_input_within(escape_sequence_wait_ms)) {
      input_state = ground;
      return escape_key();
    }
  }
}

// ---- Resizes arrive as SIGWINCH; a byte in a pipe wakes a wait for events.

void on_resize(int) {
  const int saved_errno = errno;
  resize_noticed = 1;
  if (write(resize_pipe[1], "", 1) < 0) {
  }
  errno = saved_errno;
}

void watch_resizes() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_resize;
  // Reads and writes go on across a resize; the wait for events still wakes.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, &previous_resize_action);
}

// One descriptor for the wait: readable when a key or a resize is waiting.
bool open_event_descriptors() {
  if (pipe2(resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  events_fd = epoll_create1(EPOLL_CLOEXEC);
  if (events_fd < 0) return false;
  const int watched_fds[] = {input_fd, resize_pipe[0]};
  for (const int watched : watched_fds) {
    struct epoll_event event;
    memset(&event, 0, sizeof event);
    event.events = EPOLLIN;
    event.data.fd = watched;
    if (epoll_ctl(events_fd, EPOLL_CTL_ADD, watched, &event) != 0) return false;
  }
  return true;
}

void close_descriptor(int* descriptor) {
  if (*descriptor >= 0) close(*descriptor);
  *descriptor = -1;
}

void close_descriptors() {
  close_descriptor(&events_fd);
  close_descriptor(&resize_pipe[0]);
  close_descriptor(&resize_pipe[1]);
  close_descriptor(&input_fd);
}

void enter_raw_mode() {
  struct termios raw = saved_modes;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Marked first, so that a signal from here on puts the saved modes back.
  terminal_taken = 1;
  tcsetattr(input_fd, TCSANOW, &raw);
}

void start_picture() {
  measure_terminal();
  cursor_column = cursor_row = foreground_code = background_code = unknown;
  input_state = ground;
  put(enter_sequence);
  clear_to_black();
  draw_changes();
}

bool open_terminal() {
  // Its own description of the terminal: non-blocking reads leave the shell's alone.
  input_fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (input_fd < 0) return false;
  output_fd = host_console_descriptor();
  if (!isatty(output_fd) || tcgetattr(input_fd, &saved_modes) != 0 || !open_event_descriptors()) {
    close_descriptors();
    return false;
  }
  choose_colours();
  watch_resizes();
  enter_raw_mode();
  start_picture();
  return true;
}

void present(bool) { draw_changes(); }

void pump_events() {
  if (resize_noticed != 0) draw_changes();
  read_input();
}

int event_descriptor() { return events_fd; }

void restore_terminal() {
  if (terminal_taken == 0) return;
  if (write(output_fd, leave_sequence, sizeof leave_sequence - 1) < 0) {
  }
  tcsetattr(input_fd, TCSANOW, &saved_modes);
}

void close_terminal() {
  flush_output();
  restore_terminal();
  terminal_taken = 0;
  sigaction(SIGWINCH, &previous_resize_action, nullptr);
  close_descriptors();
}

double frame_interval() { return 1.0 / 30; }

}  // namespace

const HostScreen host_terminal_screen = {open_terminal,    present,        pump_events,
                                         event_descriptor, close_terminal, frame_interval,
                                         restore_terminal};
