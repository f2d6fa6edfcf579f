/*
 * Holds the host's key state, which the screens and the SIGINT handler set and the keyboard, run
 * loop and console read. A break raises two flags: host_take_break takes one of them once, and the
 * other is cleared only with the keystrokes.
 */
#include "key_events.h"

#include <signal.h>

namespace {

struct KeyEvents {
  bool escape_down;
  bool escape_went_down;
  bool screen_closed;
  unsigned keystrokes;
  // Set from the SIGINT handler too.
  volatile sig_atomic_t break_noted;
  volatile sig_atomic_t break_keystroke;
};

KeyEvents keys = {false, false, false, 0, 0, 0};

}  // namespace

void host_key_escape(bool down) {
  // Only the change from up to down is latched, so an Esc pressed and released before the next
  // check still stops the drawing.
  if (down && !keys.escape_down) keys.escape_went_down = true;
  keys.escape_down = down;
}

void host_key_stroke() { ++keys.keystrokes; }

void host_key_close() {
  keys.screen_closed = true;
  ++keys.keystrokes;
}

void host_key_break() {
  keys.break_noted = 1;
  keys.break_keystroke = 1;
}

bool host_stop_requested() {
  return keys.escape_down || keys.escape_went_down || keys.screen_closed;
}

bool host_take_stop_request() {
  const bool requested = host_stop_requested();
  // Only the latch is cleared; a held Esc or a closed screen keeps asking to stop.
  keys.escape_went_down = false;
  return requested;
}

bool host_keystroke_or_break_waiting() { return keys.keystrokes != 0 || keys.break_keystroke != 0; }

bool host_break_waiting() { return keys.break_keystroke != 0; }

bool host_take_break() {
  if (keys.break_noted == 0) return false;
  keys.break_noted = 0;
  return true;
}

void host_discard_keystrokes() {
  keys.keystrokes = 0;
  keys.break_keystroke = 0;
}
