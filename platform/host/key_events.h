#ifndef QUARVEL_PLATFORM_HOST_KEY_EVENTS_H
#define QUARVEL_PLATFORM_HOST_KEY_EVENTS_H

// The keyboard's state on the host: the screens report their key events here, and SIGINT
// its break; the keyboard, the run loop, the file and the console read it. Esc is a
// keystroke as well as a key that stops the drawing.

void host_key_escape(bool down);
void host_key_stroke();
// The screen was closed (the window, or the terminal went away): the drawing stops and
// the hold ends.
void host_key_close();
// Ctrl+C or Ctrl+Break: the console's break, and a keystroke that ends the final wait.
// Safe in a signal handler.
void host_key_break();

// True once Esc or closing the screen asked the drawing to stop.
bool host_stop_requested();
// The same, for the drawing's Esc test: an Esc that went down and up since is taken.
bool host_take_stop_request();
// True while a keystroke or a break waits to end the hold.
bool host_keystroke_or_break_waiting();
// True while the keystroke a break left waits: it cuts a wait for a file or a display
// short.
bool host_break_waiting();
// True once after a break was noted, then false until the next.
bool host_take_break();
// Takes every waiting keystroke, a break's too.
void host_discard_keystrokes();

#endif
