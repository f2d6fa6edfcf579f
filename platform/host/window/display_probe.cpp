// Whether the desktop's display server answers, asked with a time limit: SDL would wait
// for ever on a server that accepts the connection and never answers (a frozen X
// server, a stuck compositor), before any screen exists and with Esc and Ctrl+C only
// echoed by the terminal. Asked first, such a server is given up on and the terminal
// takes over. The asking also learns what SDL cannot be handed: an X server that refuses
// the program or shows colours SDL cannot draw in, a Wayland server without a seat or a
// socket that is no Wayland server's (SDL crashes on both).

#include "display_probe.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "../clock.h"
#include "../error_words.h"
#include "../key_events.h"
#include "x_probe.h"

namespace {

// For each server: long enough for one across a slow link, short enough not to look hung.
const double answer_limit_seconds = 1.5;

struct Probe {
  double deadline;
  bool interrupted;
  // The child asking the X server while it asks; read by a signal handler.
  volatile sig_atomic_t child;
};

Probe probe = {0, false, 0};

// Waits until the descriptor has the events or the deadline passes, with Ctrl+C let in
// only while asleep. True when the events came.
bool wait_for(int descriptor, short events) {
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &previous);
  bool ready = false;
  while (!host_break_waiting()) {
    const double left = probe.deadline - host_seconds_now();
    if (left <= 0) break;
    const struct timespec timeout = host_timespec(left);
    struct pollfd watched = {descriptor, events, 0};
    const int result = ppoll(&watched, 1, &timeout, &previous);
    if (result > 0) {
      ready = true;
      break;
    }
    if (result < 0 && errno != EINTR) break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (host_break_waiting()) probe.interrupted = true;
  return ready;
}

// ---- The words of a reason, built in the desktop's lacks.

void say(HostDesktop* desktop, const char* words) {
  const size_t used = strlen(desktop->lacks);
  snprintf(desktop->lacks + used, sizeof desktop->lacks - used, "%s", words);
}

// A value from the environment, as printable ASCII and not too long for one line.
void say_value(HostDesktop* desktop, const char* value) {
  char shown[64];
  unsigned length = 0;
  for (; value[length] != 0 && length + 1 < sizeof shown; ++length) {
    const char c = value[length];
    shown[length] = c >= ' ' && c <= '~' ? c : '?';
  }
  shown[length] = 0;
  say(desktop, shown);
}

void say_error(HostDesktop* desktop, int error) {
  char words[96];
  host_error_words(error, words, sizeof words);
  say(desktop, words);
}

// Starts a reason for one server: a second one is joined to the first.
void say_server(HostDesktop* desktop, const char* first, const char* variable) {
  if (desktop->lacks[0] != 0) say(desktop, " and ");
  say(desktop, first);
  say_value(desktop, getenv(variable));
}

// ---- X11: the system's own connection, which knows every form of DISPLAY and its
// authorisation, made in a child process that is killed if the server stays silent. A
// child rather than a thread: once a second thread has existed, SDL's start-up took 6 ms
// longer (26 ms instead of 20 to the first picture).

[[noreturn]] void ask_x_server_in_child(int answer_pipe) {
  // Ctrl+C is the program's, noted by the parent; the child only waits to be killed, and
  // dies with the parent whatever ends it.
  signal(SIGINT, SIG_IGN);
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // What Xlib writes stays off the screen the program cleared.
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere >= 0) dup2(nowhere, 2);
  XProbeAnswer answer;
  memset(&answer, 0, sizeof answer);
  x_probe_ask_server(&answer);
  if (write(answer_pipe, &answer, sizeof answer) < 0) _exit(1);
  _exit(0);
}

void ask_x_server(HostDesktop* desktop) {
  int answer_pipe[2];
  pid_t child = -1;
  if (pipe2(answer_pipe, O_CLOEXEC) == 0) {
    const pid_t parent = getpid();
    child = fork();
    if (child == 0) {
      // Ended before the child could ask to die with it.
      if (getppid() != parent) _exit(1);
      close(answer_pipe[0]);
      ask_x_server_in_child(answer_pipe[1]);
    }
    if (child < 0) {
      const int error = errno;
      close(answer_pipe[0]);
      close(answer_pipe[1]);
      errno = error;
    }
  }
  if (child < 0) {
    say_server(desktop, "cannot ask the X server ", "DISPLAY");
    say(desktop, ": ");
    say_error(desktop, errno);
    return;
  }
  probe.child = child;
  close(answer_pipe[1]);
  XProbeAnswer answer;
  memset(&answer, 0, sizeof answer);
  // The pipe also becomes readable when the child ends without a word: then SDL may try
  // for itself.
  const bool answered = wait_for(answer_pipe[0], POLLIN);
  const bool told =
      answered && read(answer_pipe[0], &answer, sizeof answer) == ssize_t{sizeof answer};
  close(answer_pipe[0]);
  if (!answered) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  probe.child = 0;
  if (!answered) {
    if (!probe.interrupted) say_server(desktop, "the X server ", "DISPLAY");
    if (!probe.interrupted) say(desktop, " did not answer");
    return;
  }
  answer.refusal[sizeof answer.refusal - 1] = 0;
  answer.colours[sizeof answer.colours - 1] = 0;
  if (told && !answer.connected) {
    say_server(desktop, "the X server ", "DISPLAY");
    if (answer.refusal[0] != 0) {
      say(desktop, " refused the connection (");
      say(desktop, answer.refusal);
      say(desktop, ")");
    } else {
      say(desktop, " cannot be reached");
    }
    return;
  }
  if (told && !answer.drawable) {
    say_server(desktop, "the X server ", "DISPLAY");
    say(desktop, " shows ");
    say(desktop, answer.colours);
    say(desktop, " colours, which the window cannot draw in");
    return;
  }
  desktop->x11 = true;
  desktop->x_visual = told ? answer.x_visual : 0;
}

// ---- Wayland: the server speaks only when spoken to. The probe asks the display object
// for the registry and a sync, and reads the globals announced until the sync's reply: a
// Wayland server names a wl_seat among them, and anything else is no Wayland server.

enum WaylandAnswer { wayland_usable, wayland_silent, wayland_seatless, wayland_foreign };

bool wayland_socket_path(struct sockaddr_un* address) {
  const char* name = getenv("WAYLAND_DISPLAY");
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const int length =
      name[0] == '/' ? snprintf(address->sun_path, sizeof address->sun_path, "%s", name)
      : runtime != nullptr && runtime[0] != 0
          ? snprintf(address->sun_path, sizeof address->sun_path, "%s/%s", runtime, name)
          : -1;
  return length > 0 && static_cast<unsigned>(length) < sizeof address->sun_path;
}

uint32_t word_at(const unsigned char* bytes) {
  uint32_t word;
  memcpy(&word, bytes, sizeof word);
  return word;
}

// The objects the probe creates: the registry and the sync's callback.
const uint32_t display_object = 1, registry_object = 2, callback_object = 3;

// Reads the server's events until the sync's reply.
WaylandAnswer read_wayland_events(int connection) {
  unsigned char events[16384];
  unsigned held = 0;
  bool seat = false;
  for (;;) {
    if (!wait_for(connection, POLLIN)) return wayland_silent;
    const ssize_t got = recv(connection, events + held, sizeof events - held, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return wayland_foreign;
    held += static_cast<unsigned>(got);
    unsigned at = 0;
    while (held - at >= 8) {
      const uint32_t sender = word_at(events + at);
      const uint32_t size = word_at(events + at + 4) >> 16;
      const uint32_t opcode = word_at(events + at + 4) & 0xFFFF;
      if (size < 8 || size % 4 != 0 || size > sizeof events) return wayland_foreign;
      if (held - at < size) break;
      const unsigned char* arguments = events + at + 8;
      if (sender == callback_object && opcode == 0) return seat ? wayland_usable : wayland_seatless;
      if (sender == registry_object && opcode == 0 && size >= 16) {
        // global(name, interface, version): the interface a string of its length with its
        // terminating zero.
        const uint32_t length = word_at(arguments + 4);
        seat = seat || (length == sizeof "wl_seat" && size >= 12 + length &&
                        memcmp(arguments + 8, "wl_seat", sizeof "wl_seat") == 0);
      } else if (!(sender == registry_object && opcode == 1) &&
                 !(sender == display_object && opcode == 1)) {
        // Not an event the probe's requests can bring, or wl_display.error.
        return wayland_foreign;
      }
      at += size;
    }
    memmove(events, events + at, held - at);
    held -= at;
  }
}

void ask_wayland_server(HostDesktop* desktop) {
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (!wayland_socket_path(&address)) {
    say_server(desktop, "cannot find the Wayland server ", "WAYLAND_DISPLAY");
    say(desktop, " (XDG_RUNTIME_DIR is not set)");
    return;
  }
  const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (connection < 0) {
    say_server(desktop, "cannot ask the Wayland server ", "WAYLAND_DISPLAY");
    say(desktop, ": ");
    say_error(desktop, errno);
    return;
  }
  WaylandAnswer answer = wayland_silent;
  if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
      (errno == EAGAIN && wait_for(connection, POLLOUT))) {
    // wl_display.get_registry(2) and wl_display.sync(3), of 12 bytes each.
    const uint32_t requests[6] = {display_object, 12u << 16 | 1, registry_object,
                                  display_object, 12u << 16 | 0, callback_object};
    answer = send(connection, requests, sizeof requests, MSG_NOSIGNAL) == sizeof requests
                 ? read_wayland_events(connection)
                 : wayland_foreign;
  } else if (errno != EAGAIN) {
    const int error = errno;
    close(connection);
    say_server(desktop, "cannot reach the Wayland server ", "WAYLAND_DISPLAY");
    say(desktop, ": ");
    say_error(desktop, error);
    return;
  }
  close(connection);
  if (answer == wayland_usable) {
    desktop->wayland = true;
    return;
  }
  if (probe.interrupted) return;
  const char* why = answer == wayland_silent     ? " did not answer"
                    : answer == wayland_seatless ? " has no seat (no keyboard to end the picture)"
                                                 : " is no Wayland server's";
  say_server(desktop, answer == wayland_foreign ? "the socket " : "the Wayland server ",
             "WAYLAND_DISPLAY");
  say(desktop, why);
}

bool is_set(const char* variable) {
  const char* value = getenv(variable);
  return value != nullptr && value[0] != 0;
}

}  // namespace

HostDesktop host_ask_desktop() {
  probe.interrupted = false;
  HostDesktop desktop;
  memset(&desktop, 0, sizeof desktop);
  if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) say(&desktop, "no graphical display");
  if (is_set("DISPLAY")) {
    probe.deadline = host_seconds_now() + answer_limit_seconds;
    ask_x_server(&desktop);
  }
  if (!probe.interrupted && is_set("WAYLAND_DISPLAY")) {
    probe.deadline = host_seconds_now() + answer_limit_seconds;
    ask_wayland_server(&desktop);
  }
  desktop.interrupted = probe.interrupted;
  return desktop;
}

void host_desktop_stop_asking() {
  if (probe.child > 0) kill(static_cast<pid_t>(probe.child), SIGKILL);
}
