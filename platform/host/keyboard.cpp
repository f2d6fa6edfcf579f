// The keyboard on the host: the screen in use reports key events into one state, which
// the viewer's tests read. Esc is a keystroke as well as a key that stops the drawing.

#include "../keyboard.h"

#include "key_events.h"
#include "run_loop.h"
#include "screen.h"

namespace {

struct KeyState {
  bool escape_down;
  bool escape_went_down;
  bool screen_closed;
  unsigned keystrokes;
};

KeyState keys = {false, false, false, 0};

}  // namespace

void host_key_escape(bool down) {
  if (down && !keys.escape_down) keys.escape_went_down = true;
  keys.escape_down = down;
}

void host_key_stroke() { ++keys.keystrokes; }

void host_key_close() {
  keys.screen_closed = true;
  ++keys.keystrokes;
}

bool host_stop_requested() {
  return keys.escape_down || keys.escape_went_down || keys.screen_closed;
}

bool host_keystroke_or_break_waiting() {
  return keys.keystrokes != 0 || run_loop_break_keystroke_waiting();
}

bool keyboard_escape_pressed() {
  // The drawing's periodic work happens here, where the viewer pauses between runs.
  run_loop_poll();
  const bool pressed = host_stop_requested();
  keys.escape_went_down = false;
  return pressed;
}

bool keyboard_keystroke_waiting() {
  if (host_screen != nullptr) host_screen->pump_events();
  return host_keystroke_or_break_waiting();
}

void keyboard_idle() { run_loop_wait(-1); }

void keyboard_discard_keystrokes() {
  keys.keystrokes = 0;
  run_loop_discard_break_keystroke();
}
