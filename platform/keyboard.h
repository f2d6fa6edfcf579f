#ifndef QUARVEL_PLATFORM_KEYBOARD_H
#define QUARVEL_PLATFORM_KEYBOARD_H

// The keyboard, seen two ways: the Esc key's state and the queue of keystrokes.

// True while Esc is down or if it went down since the last call; takes no keystroke. Only
// an Esc that went down once the picture was switched on counts: one held since before was
// meant for whatever ran before.
// Pressing Esc also leaves a keystroke waiting, so the hold after a stopped drawing ends
// at once. The drawing calls this between runs of pixels, at least every few thousand
// and after every pixel when the file lends little: a platform that shows its frames or
// takes its events at its own pace does that work here.
bool keyboard_escape_pressed();

// True while a keystroke waits to be taken; takes none.
bool keyboard_keystroke_waiting();

// Sleeps until a keystroke may have arrived, without using the processor meanwhile; the
// platform's periodic work while the picture holds happens here.
void keyboard_idle();

// Takes every waiting keystroke.
void keyboard_discard_keystrokes();

#endif
