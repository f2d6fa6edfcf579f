#include "signals.h"

#include <string.h>

#include "console_colours.h"
#include "key_events.h"
#include "screen.h"

namespace {

void on_interrupt(int) { host_key_break(); }

// Every screen, asked to give back what it took when a signal ends the program.
const HostScreen* const screens[] = {&host_window_screen, &host_terminal_screen};

// A signal that ends the program leaves the terminal as the program found it. SIGTTOU
// stays blocked on the way out: in the background a write or a change of modes would
// otherwise stop the program here instead of ending it.
void on_fatal_signal(int number) {
  sigset_t terminal_stop;
  sigemptyset(&terminal_stop);
  sigaddset(&terminal_stop, SIGTTOU);
  sigprocmask(SIG_BLOCK, &terminal_stop, nullptr);
  for (const HostScreen* screen : screens) {
    if (screen->restore_from_signal != nullptr) screen->restore_from_signal();
  }
  console_colours_restore();
  signal(number, SIG_DFL);
  raise(number);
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

bool host_take_signal(int number, void (*handler)(int), bool restart, struct sigaction* previous) {
  struct sigaction action;
  if (sigaction(number, nullptr, &action) != 0) return false;
  if (previous != nullptr) *previous = action;
  if (action.sa_handler != SIG_DFL) return false;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = restart ? SA_RESTART : 0;
  sigemptyset(&action.sa_mask);
  return sigaction(number, &action, nullptr) == 0;
}

void host_signals_start() {
  host_take_signal(SIGINT, on_interrupt, false, nullptr);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (ends_the_process_by_default(number)) {
      host_take_signal(number, on_fatal_signal, false, nullptr);
    }
  }
}
