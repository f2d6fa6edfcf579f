// The keyboard on the host: the screen in use reports key events, and the drawing's
// Esc tests double as the moments when the screen gets its frames and events.

#include "../keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include "host.h"

volatile int host_break_noted = 0;
volatile int host_break_keystroke = 0;

namespace {

bool escape_down = false;
bool escape_went_down = false;
bool screen_closed = false;
unsigned keystrokes = 0;
double next_frame = 0;

double seconds_now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool keystroke_or_break_waiting() { return keystrokes != 0 || host_break_keystroke != 0; }

}  // namespace

void host_key_escape(bool down) {
  if (down && !escape_down) escape_went_down = true;
  escape_down = down;
}

void host_key_stroke() { ++keystrokes; }

void host_key_close() {
  screen_closed = true;
  ++keystrokes;
}

void host_note_break() {
  host_break_noted = 1;
  host_break_keystroke = 1;
}

bool host_stop_requested() { return escape_down || escape_went_down || screen_closed; }

void host_schedule_frame() { next_frame = seconds_now() + host_screen->frame_interval(); }

void host_tick() {
  if (host_screen == nullptr) return;
  host_screen->pump_events();
  host_screen->present(true);
  host_schedule_frame();
}

void host_wait(int descriptor) {
  if (host_screen != nullptr) host_screen->pump_events();
  // SIGINT stays blocked from the check to the sleep, so that it cannot slip between.
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &previous);
  // A keystroke ends the final wait, not a wait for the file's data.
  const bool waiting_for_file = descriptor >= 0;
  const bool done = host_stop_requested() || (!waiting_for_file && keystroke_or_break_waiting());
  if (!done) {
    struct pollfd watched[2];
    nfds_t count = 0;
    const int screen = host_screen != nullptr ? host_screen->event_descriptor() : -1;
    if (screen >= 0) watched[count++] = {screen, POLLIN, 0};
    if (descriptor >= 0) watched[count++] = {descriptor, POLLIN, 0};
    // A screen without a descriptor to watch is asked again now and then.
    const struct timespec now_and_then = {0, 50 * 1000 * 1000};
    ppoll(watched, count, screen >= 0 || host_screen == nullptr ? nullptr : &now_and_then,
          &previous);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (host_screen != nullptr) host_screen->pump_events();
}

bool keyboard_escape_pressed() {
  if (host_screen != nullptr && seconds_now() >= next_frame) host_tick();
  const bool pressed = escape_down || escape_went_down || screen_closed;
  escape_went_down = false;
  return pressed;
}

bool keyboard_keystroke_waiting() {
  if (host_screen != nullptr) host_screen->pump_events();
  return keystroke_or_break_waiting();
}

void keyboard_idle() { host_wait(-1); }

void keyboard_discard_keystrokes() {
  keystrokes = 0;
  host_break_keystroke = 0;
}
