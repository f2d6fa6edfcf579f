#ifndef QUARVEL_PLATFORM_WINDOWS_KEY_STATE_H
#define QUARVEL_PLATFORM_WINDOWS_KEY_STATE_H

#include <windows.h>

// What the window and the console's Ctrl+C handler report, and the viewer reads: Esc's
// state, the keystrokes waiting, the window closed, a break noted.

void keys_start();
void keys_escape(bool down);
void keys_stroke();
void keys_close();
// From any thread (the console's handler runs on one of its own): notes a break, which
// also waits as a keystroke, and wakes a sleeping wait.
void keys_break();

// Esc is down or went down since the last take, or the window was closed.
bool keys_stop_requested();
bool keys_take_stop_request();
bool keys_keystroke_or_break_waiting();
bool keys_take_break();
void keys_discard();

// Signalled when a break is noted, for the waits to sleep on beside the window's messages.
HANDLE keys_wake_event();

#endif
