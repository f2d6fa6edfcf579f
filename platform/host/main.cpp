// The program on the host: the system has split the arguments already, and signals
// stand in for the PC's Ctrl+Break.

#include <signal.h>
#include <string.h>

#include "../../viewer/viewer.h"
#include "host_console.h"
#include "run_loop.h"
#include "screen.h"

namespace {

void on_interrupt(int) { run_loop_note_break(); }

// A signal that ends the program leaves the terminal as the program found it.
void on_fatal_signal(int number) {
  if (host_screen != nullptr && host_screen->restore_from_signal != nullptr) {
    host_screen->restore_from_signal();
  }
  host_console_restore();
  signal(number, SIG_DFL);
  raise(number);
}

// Takes a signal over only where it still does what it does by default: one ignored at
// start (nohup, a background job) stays ignored, and a handler already there (a
// sanitizer's) stays in charge.
void install(int number, void (*handler)(int)) {
  struct sigaction action;
  if (sigaction(number, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal ends a blocking open or read so the program can act on it.
  sigaction(number, &action, nullptr);
}

// Whether a signal's default action is to end the process; stops, continues, window
// changes and the like are left to their defaults or to the screens.
bool ends_the_process_by_default(int number) {
  switch (number) {
    case SIGINT:
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  install(SIGINT, on_interrupt);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (ends_the_process_by_default(number)) install(number, on_fatal_signal);
  }
  const int exit_code = viewer_run(static_cast<unsigned>(argc - 1), argv + 1);
  host_console_restore();
  return exit_code;
}
