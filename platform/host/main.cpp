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

void install(int number, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal ends a blocking open or read so the program can act on it.
  sigaction(number, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  install(SIGINT, on_interrupt);
  install(SIGTERM, on_fatal_signal);
  install(SIGHUP, on_fatal_signal);
  install(SIGQUIT, on_fatal_signal);
  const int exit_code = viewer_run(static_cast<unsigned>(argc - 1), argv + 1);
  host_console_restore();
  return exit_code;
}
