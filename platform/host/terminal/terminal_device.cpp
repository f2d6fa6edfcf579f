#include "terminal_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "../clock.h"
#include "../console_stream.h"
#include "../signals.h"

namespace {

// What gives the terminal back, also from a signal handler: the user's screen and
// cursor. The alternate screen is cleared first, so that a terminal without one (the
// Linux console) is left blank rather than with the picture.
const char leave_sequence[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
const char enter_sequence[] = "\x1b[?1049h\x1b[?25l";

struct TerminalDevice {
  // The terminal as it was before raw mode, for every way out.
  struct termios saved_modes;
  struct termios raw_modes;
  volatile sig_atomic_t taken;
  int input_fd;
  int output_fd;
  int events_fd;
  int resize_pipe[2];
  // Set by a resize or a return from a stop: everything must be drawn again.
  volatile sig_atomic_t redraw_needed;
  struct sigaction previous_resize_action;
  struct sigaction previous_stop_action;
  struct sigaction previous_continue_action;
};

TerminalDevice device = {{}, {}, 0, -1, -1, -1, {-1, -1}, 0, {}, {}, {}};

void set_output_blocking(bool blocking) {
  const int flags = fcntl(device.output_fd, F_GETFL);
  if (flags < 0) return;
  fcntl(device.output_fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

void write_sequence(const char* sequence, unsigned length) {
  if (write(device.output_fd, sequence, length) < 0) {
  }
}

// ---- Resizes arrive as SIGWINCH, and stops and continues as SIGTSTP and SIGCONT; a byte
// in a pipe wakes a wait for events.

void ask_for_redraw() {
  device.redraw_needed = 1;
  if (write(device.resize_pipe[1], "", 1) < 0) {
  }
}

void on_resize(int) {
  const int saved_errno = errno;
  ask_for_redraw();
  errno = saved_errno;
}

void set_modes(const struct termios* modes) { tcsetattr(device.input_fd, TCSANOW, modes); }

// Back from a stop (SIGTSTP or SIGSTOP) and in the foreground: raw mode, the alternate
// screen and the whole picture again. In the background it waits for the next SIGCONT,
// which the shell sends with fg.
void on_continue(int) {
  const int saved_errno = errno;
  if (device.taken != 0 && tcgetpgrp(device.input_fd) == getpgrp()) {
    set_modes(&device.raw_modes);
    set_output_blocking(true);
    write_sequence(enter_sequence, sizeof enter_sequence - 1);
    set_output_blocking(false);
    ask_for_redraw();
  }
  errno = saved_errno;
}

// A stop gives the shell its terminal back first, as it was.
void on_stop(int) {
  const int saved_errno = errno;
  if (device.taken != 0) {
    set_output_blocking(true);
    write_sequence(leave_sequence, sizeof leave_sequence - 1);
    set_modes(&device.saved_modes);
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued, or never stopped: an orphaned process group ignores the stop. Either way the
  // terminal is taken again; SIGCONT does the same, which is harmless twice.
  on_continue(SIGCONT);
  host_take_signal(SIGTSTP, on_stop, true, nullptr);
  errno = saved_errno;
}

// Reads and writes go on across these signals; the wait for events still wakes.
void watch_signals() {
  host_take_signal(SIGWINCH, on_resize, true, &device.previous_resize_action);
  host_take_signal(SIGTSTP, on_stop, true, &device.previous_stop_action);
  host_take_signal(SIGCONT, on_continue, true, &device.previous_continue_action);
}

// One descriptor for the wait: readable when a key or a resize is waiting.
bool open_event_descriptors() {
  if (pipe2(device.resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  device.events_fd = epoll_create1(EPOLL_CLOEXEC);
  if (device.events_fd < 0) return false;
  const int watched_fds[] = {device.input_fd, device.resize_pipe[0]};
  for (const int watched : watched_fds) {
    struct epoll_event event;
    memset(&event, 0, sizeof event);
    event.events = EPOLLIN;
    event.data.fd = watched;
    if (epoll_ctl(device.events_fd, EPOLL_CTL_ADD, watched, &event) != 0) return false;
  }
  return true;
}

void close_descriptor(int* descriptor) {
  if (*descriptor >= 0) close(*descriptor);
  *descriptor = -1;
}

void close_descriptors() {
  close_descriptor(&device.events_fd);
  close_descriptor(&device.resize_pipe[0]);
  close_descriptor(&device.resize_pipe[1]);
  close_descriptor(&device.input_fd);
}

void enter_raw_mode() {
  device.raw_modes = device.saved_modes;
  cfmakeraw(&device.raw_modes);
  device.raw_modes.c_cc[VMIN] = 1;
  device.raw_modes.c_cc[VTIME] = 0;
  // Marked first, so that a signal from here on puts the saved modes back.
  device.taken = 1;
  set_modes(&device.raw_modes);
}

}  // namespace

bool terminal_device_open() {
  // Its own description of the terminal: non-blocking reads leave the shell's alone.
  device.input_fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (device.input_fd < 0) return false;
  device.output_fd = console_stream_descriptor();
  if (!isatty(device.output_fd) || tcgetattr(device.input_fd, &device.saved_modes) != 0 ||
      !open_event_descriptors()) {
    close_descriptors();
    return false;
  }
  watch_signals();
  enter_raw_mode();
  write_sequence(enter_sequence, sizeof enter_sequence - 1);
  // Writes never block the keys: output that the terminal cannot take yet waits for it
  // in pieces, with the keys read between.
  set_output_blocking(false);
  return true;
}

void terminal_device_restore_from_signal() {
  if (device.taken == 0) return;
  set_output_blocking(true);
  write_sequence(leave_sequence, sizeof leave_sequence - 1);
  // TCSAFLUSH: input not yet read is dropped as the modes go back.
  tcsetattr(device.input_fd, TCSAFLUSH, &device.saved_modes);
}

// What the terminal received while the picture was shown belongs to the program: a paste
// still streaming in is taken until it pauses, so that none of it reaches the shell.
void discard_input() {
  const int quiet_ms = 50;
  const double longest_seconds = 1;
  const double start = host_seconds_now();
  char dropped[4096];
  for (;;) {
    while (read(device.input_fd, dropped, sizeof dropped) > 0) {
    }
    struct pollfd watched = {device.input_fd, POLLIN, 0};
    if (poll(&watched, 1, quiet_ms) <= 0) return;
    if (host_seconds_now() - start >= longest_seconds) return;
  }
}

void terminal_device_close(bool cut) {
  if (cut) tcflush(device.output_fd, TCOFLUSH);
  discard_input();
  terminal_device_restore_from_signal();
  device.taken = 0;
  sigaction(SIGWINCH, &device.previous_resize_action, nullptr);
  sigaction(SIGTSTP, &device.previous_stop_action, nullptr);
  sigaction(SIGCONT, &device.previous_continue_action, nullptr);
  close_descriptors();
}

int terminal_device_input() { return device.input_fd; }
int terminal_device_output() { return device.output_fd; }
int terminal_device_events() { return device.events_fd; }

void terminal_device_size(unsigned* columns, unsigned* rows) {
  struct winsize size;
  if (ioctl(device.input_fd, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0) {
    *columns = size.ws_col;
    *rows = size.ws_row;
  }
}

bool terminal_device_take_redraw() {
  if (device.redraw_needed == 0) return false;
  device.redraw_needed = 0;
  char drained[64];
  while (read(device.resize_pipe[0], drained, sizeof drained) > 0) {
  }
  return true;
}
