/*
 * Records keyboard state that the window's key messages and the console's Ctrl+C handler report,
 * for the viewer to read and clear. Break flags use interlocked calls because another thread sets
 * them, and a break also signals the wake event.
 */
#include "key_state.h"

namespace {

struct KeyState {
  bool escape_down;
  bool escape_went_down;
  bool window_closed;
  unsigned keystrokes;
  // Set from the console's handler thread too.
  volatile LONG break_noted;
  // Separate from break_noted: keys_discard drops a waiting break keystroke but leaves the break
  // noted for keys_take_break.
  volatile LONG break_keystroke;
  HANDLE wake;
};

KeyState keys = {false, false, false, 0, 0, 0, nullptr};

}  // namespace

// Auto-reset: each SetEvent releases one wait, then the event clears itself.
void keys_start() { keys.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr); }

void keys_escape(bool down) {
  if (down && !keys.escape_down) keys.escape_went_down = true;
  keys.escape_down = down;
}

void keys_stroke() { ++keys.keystrokes; }

void keys_close() {
  keys.window_closed = true;
  ++keys.keystrokes;
}

void keys_break() {
  InterlockedExchange(&keys.break_noted, 1);
  InterlockedExchange(&keys.break_keystroke, 1);
  if (keys.wake != nullptr) SetEvent(keys.wake);
}

bool keys_stop_requested() {
  return keys.escape_down || keys.escape_went_down || keys.window_closed;
}

bool keys_take_stop_request() {
  const bool requested = keys_stop_requested();
  keys.escape_went_down = false;
  return requested;
}

bool keys_keystroke_or_break_waiting() {
  // Exchanging 0 for 0 reads the flag atomically and leaves it unchanged.
  return keys.keystrokes != 0 || InterlockedCompareExchange(&keys.break_keystroke, 0, 0) != 0;
}

bool keys_take_break() { return InterlockedExchange(&keys.break_noted, 0) != 0; }

void keys_discard() {
  keys.keystrokes = 0;
  InterlockedExchange(&keys.break_keystroke, 0);
}

HANDLE keys_wake_event() { return keys.wake; }
