// The keyboard: the page reports key events here between the program's waits, since the
// program only runs while the page's script does not.

#include "../keyboard.h"

#include "web.h"

namespace {

struct Keyboard {
  bool escape_down;
  bool escape_went_down;
  unsigned keystrokes;
  bool break_noted;
};

Keyboard keyboard;

}  // namespace

bool keyboard_escape_pressed() {
  const bool pressed = keyboard.escape_down || keyboard.escape_went_down;
  keyboard.escape_went_down = false;
  return pressed;
}

bool keyboard_keystroke_waiting() { return keyboard.keystrokes != 0; }

void keyboard_idle() { web_key_wait(); }

void keyboard_discard_keystrokes() { keyboard.keystrokes = 0; }

bool web_keyboard_take_break() {
  const bool noted = keyboard.break_noted;
  keyboard.break_noted = false;
  return noted;
}

void web_keyboard_reset() { keyboard = Keyboard{}; }

// Esc going down or up; a key going down is also a keystroke, reported apart.
WEB_EXPORT(key_escape) void web_key_escape(bool down) {
  if (down && !keyboard.escape_down) keyboard.escape_went_down = true;
  keyboard.escape_down = down;
}

WEB_EXPORT(key_stroke) void web_key_stroke() { ++keyboard.keystrokes; }

// Ctrl+Break or Ctrl+C: noted for the console, and a keystroke that ends the final wait.
WEB_EXPORT(key_break) void web_key_break() {
  keyboard.break_noted = true;
  ++keyboard.keystrokes;
}
