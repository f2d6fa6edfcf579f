// The keyboard on Windows: the keys the window and the console's Ctrl+C handler report,
// read by the viewer; its waits sleep on the window's messages.

#include "../keyboard.h"

#include "key_state.h"
#include "loop.h"
#include "window.h"

bool keyboard_escape_pressed() {
  loop_poll();
  return keys_take_stop_request();
}

bool keyboard_keystroke_waiting() {
  window_take_messages();
  return keys_keystroke_or_break_waiting();
}

void keyboard_idle() { loop_wait(nullptr); }

void keyboard_discard_keystrokes() { keys_discard(); }
