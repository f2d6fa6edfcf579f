// Whether the desktop's display server answers, asked with a time limit: SDL would wait
// for ever on a server that accepts the connection and never answers (a frozen X
// server, a stuck compositor), before any screen exists and with Esc and Ctrl+C only
// echoed by the terminal. Asked first, such a server is given up on and the terminal
// takes over.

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

#include "../clock.h"
#include "../key_events.h"
#include "x_probe.h"

namespace {

// For each server: long enough for one across a slow link, short enough not to look hung.
const double answer_limit_seconds = 1.5;

struct Probe {
  double deadline;
  bool interrupted;
};

Probe probe = {0, false};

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

// ---- X11: the system's own connection, which knows every form of DISPLAY and its
// authorisation, made in a child process that is killed if the server stays silent. A
// child rather than a thread: once a second thread has existed, SDL's start-up took 6 ms
// longer (26 ms instead of 20 to the first picture).

bool x_server_answers() {
  int done[2];
  if (pipe2(done, O_CLOEXEC) != 0) return true;
  const pid_t child = fork();
  if (child < 0) {
    close(done[0]);
    close(done[1]);
    return true;
  }
  if (child == 0) {
    // Ctrl+C is the program's, noted by the parent; the child only waits to be killed.
    signal(SIGINT, SIG_IGN);
    close(done[0]);
    x_probe_ask_server();
    if (write(done[1], "", 1) < 0) _exit(1);
    _exit(0);
  }
  close(done[1]);
  // The pipe also becomes readable when the child ends without a word: then SDL may
  // try for itself.
  const bool answered = wait_for(done[0], POLLIN);
  close(done[0]);
  if (!answered) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return answered;
}

// ---- Wayland: the server speaks only when spoken to, so the probe asks the display
// object for a sync and waits for the reply.

bool wayland_socket_path(struct sockaddr_un* address) {
  const char* name = getenv("WAYLAND_DISPLAY");
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const int length =
      name[0] == '/' ? snprintf(address->sun_path, sizeof address->sun_path, "%s", name)
      : runtime != nullptr
          ? snprintf(address->sun_path, sizeof address->sun_path, "%s/%s", runtime, name)
          : -1;
  return length > 0 && static_cast<unsigned>(length) < sizeof address->sun_path;
}

bool wayland_server_answers() {
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (!wayland_socket_path(&address)) return true;
  const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (connection < 0) return true;
  bool answers = true;
  if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
      (errno == EAGAIN && wait_for(connection, POLLOUT))) {
    // wl_display (object 1) request 0, sync, of 12 bytes, for a new callback object 2.
    const uint32_t sync[3] = {1, 12u << 16, 2};
    answers = write(connection, sync, sizeof sync) != sizeof sync || wait_for(connection, POLLIN);
  } else if (errno == EAGAIN) {
    answers = false;
  }
  close(connection);
  return answers;
}

bool is_set(const char* variable) {
  const char* value = getenv(variable);
  return value != nullptr && value[0] != 0;
}

}  // namespace

HostDesktop host_ask_desktop() {
  probe.interrupted = false;
  HostDesktop desktop = {false, false, false};
  probe.deadline = host_seconds_now() + answer_limit_seconds;
  desktop.x11 = is_set("DISPLAY") && x_server_answers();
  if (!probe.interrupted) {
    probe.deadline = host_seconds_now() + answer_limit_seconds;
    desktop.wayland = is_set("WAYLAND_DISPLAY") && wayland_server_answers();
  }
  desktop.interrupted = probe.interrupted;
  return desktop;
}
