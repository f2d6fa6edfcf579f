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
  // Raw mode as the terminal reports it once set, which may differ in bits it ignores.
  struct termios modes_as_set;
  // From open to close: the program means to hold the terminal.
  volatile sig_atomic_t taken;
  // The alternate screen is entered and not left since.
  volatile sig_atomic_t shown;
  int input_fd;
  // The console's own descriptor of the terminal, where the screen is entered and left.
  int terminal_fd;
  // Where the picture goes: a copy of terminal_fd while the terminal is the picture's,
  // /dev/null once it was given back, so that a frame cut by a stop never lands on the
  // shell's screen.
  int output_fd;
  int null_fd;
  int events_fd;
  int resize_pipe[2];
  // Set by a resize or a return from a stop: everything must be drawn again.
  volatile sig_atomic_t redraw_needed;
  struct sigaction previous_resize_action;
  struct sigaction previous_stop_action;
  struct sigaction previous_continue_action;
};

TerminalDevice device = {{}, {}, {}, 0, 0, -1, -1, -1, -1, -1, {-1, -1}, 0, {}, {}, {}};

void set_output_blocking(bool blocking) {
  const int flags = fcntl(device.terminal_fd, F_GETFL);
  if (flags < 0) return;
  fcntl(device.terminal_fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

void write_sequence(const char* sequence, unsigned length) {
  if (write(device.terminal_fd, sequence, length) < 0) {
  }
}

bool in_foreground() { return tcgetpgrp(device.input_fd) == getpgrp(); }

// Whether the terminal still has the modes the program set: nobody (a shell taking it
// back) has set others since.
bool modes_still_ours() {
  struct termios now;
  if (tcgetattr(device.input_fd, &now) != 0) return false;
  const struct termios& ours = device.modes_as_set;
  return now.c_iflag == ours.c_iflag && now.c_oflag == ours.c_oflag &&
         now.c_cflag == ours.c_cflag && now.c_lflag == ours.c_lflag &&
         memcmp(now.c_cc, ours.c_cc, sizeof now.c_cc) == 0;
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

// Raw mode, the alternate screen and the whole picture again. Modes set since by someone
// else (the shell, the user's stty while the program was stopped) are the ones to give
// back at the end. In the background the system stops the program at the modes, until
// it is brought to the foreground.
void take() {
  if (!modes_still_ours()) {
    struct termios now;
    if (tcgetattr(device.input_fd, &now) == 0) device.saved_modes = now;
  }
  tcsetattr(device.input_fd, TCSANOW, &device.raw_modes);
  struct termios set;
  if (tcgetattr(device.input_fd, &set) == 0) device.modes_as_set = set;
  dup2(device.terminal_fd, device.output_fd);
  set_output_blocking(true);
  write_sequence(enter_sequence, sizeof enter_sequence - 1);
  set_output_blocking(false);
  device.shown = 1;
  ask_for_redraw();
}

// The user's screen and modes, with SIGTTOU blocked: in the background (the shell took the
// terminal while the program was on its way out or to a stop) the system would otherwise
// stop the program right here, with the job neither ended nor stopped cleanly. There the
// modes go back only if nobody has set others since, so the shell's are left alone.
void give_back(bool drop_input) {
  sigset_t terminal_stop, previous;
  sigemptyset(&terminal_stop);
  sigaddset(&terminal_stop, SIGTTOU);
  sigprocmask(SIG_BLOCK, &terminal_stop, &previous);
  dup2(device.null_fd, device.output_fd);
  if (device.shown != 0) {
    set_output_blocking(true);
    write_sequence(leave_sequence, sizeof leave_sequence - 1);
    device.shown = 0;
  }
  const bool foreground = in_foreground();
  if (foreground || modes_still_ours()) {
    // TCSAFLUSH drops input not yet read as the modes go back; only the foreground's own.
    tcsetattr(device.input_fd, foreground && drop_input ? TCSAFLUSH : TCSANOW, &device.saved_modes);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Back from a stop (SIGTSTP or SIGSTOP) and in the foreground: the terminal is taken
// again. In the background it is left to the shell until the next SIGCONT, which the shell
// sends with fg.
void on_continue(int) {
  const int saved_errno = errno;
  if (device.taken != 0 && in_foreground()) take();
  errno = saved_errno;
}

// A stop gives the shell its terminal back first, as it was.
void on_stop(int) {
  const int saved_errno = errno;
  if (device.taken != 0) give_back(false);
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued, or never stopped: an orphaned process group ignores the stop. Either way the
  // terminal is taken again if it is the foreground's; SIGCONT does the same, which is
  // harmless twice.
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
  close_descriptor(&device.output_fd);
  close_descriptor(&device.null_fd);
  close_descriptor(&device.input_fd);
}

bool open_descriptors() {
  // Its own description of the terminal: non-blocking reads leave the shell's alone.
  device.input_fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (device.input_fd < 0) return false;
  device.terminal_fd = console_stream_descriptor();
  if (!isatty(device.terminal_fd) || tcgetattr(device.input_fd, &device.saved_modes) != 0) {
    return false;
  }
  device.output_fd = fcntl(device.terminal_fd, F_DUPFD_CLOEXEC, 0);
  device.null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  return device.output_fd >= 0 && device.null_fd >= 0 && open_event_descriptors();
}

}  // namespace

bool terminal_device_open() {
  if (!open_descriptors()) {
    close_descriptors();
    return false;
  }
  device.raw_modes = device.saved_modes;
  cfmakeraw(&device.raw_modes);
  device.raw_modes.c_cc[VMIN] = 1;
  device.raw_modes.c_cc[VTIME] = 0;
  device.modes_as_set = device.raw_modes;
  watch_signals();
  // Marked first, so that a signal from here on puts the saved modes back.
  device.taken = 1;
  take();
  // The picture is about to be drawn whole anyway.
  terminal_device_take_redraw();
  return true;
}

void terminal_device_restore_from_signal() {
  if (device.taken != 0) give_back(true);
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
  // In the background the input and the output queue are the shell's.
  if (in_foreground()) {
    if (cut) tcflush(device.terminal_fd, TCOFLUSH);
    discard_input();
  }
  give_back(true);
  device.taken = 0;
  sigaction(SIGWINCH, &device.previous_resize_action, nullptr);
  sigaction(SIGTSTP, &device.previous_stop_action, nullptr);
  sigaction(SIGCONT, &device.previous_continue_action, nullptr);
  close_descriptors();
}

void terminal_device_hold() {
  if (device.taken != 0 && device.shown == 0) take();
}

void terminal_device_suspend() { kill(0, SIGTSTP); }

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
