// The keyboard on the host: the key events the screens and signals report (key_events),
// read by the viewer; its waits and its periodic work go through the run loop.

#include "../keyboard.h"

#include "key_events.h"
#include "run_loop.h"

bool keyboard_escape_pressed() {
  // The drawing's periodic work happens here, where the viewer pauses between runs.
  run_loop_poll();
  return host_take_stop_request();
}

bool keyboard_keystroke_waiting() {
  run_loop_take_events();
  return host_keystroke_or_break_waiting();
}

void keyboard_idle() { run_loop_wait(-1); }

void keyboard_discard_keystrokes() { host_discard_keystrokes(); }
