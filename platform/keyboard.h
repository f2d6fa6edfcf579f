#ifndef QUARVEL_PLATFORM_KEYBOARD_H
#define QUARVEL_PLATFORM_KEYBOARD_H

// The keyboard, seen two ways: the Esc key's state and the queue of keystrokes.

// True while Esc is down or if it went down since the last call; takes no keystroke.
bool keyboard_escape_pressed();

// True while a keystroke waits to be taken; takes none.
bool keyboard_keystroke_waiting();

// Sleeps until a keystroke may have arrived, without using the processor meanwhile.
void keyboard_idle();

// Takes every waiting keystroke.
void keyboard_discard_keystrokes();

#endif
