#ifndef QUARVEL_PLATFORM_HOST_KEY_EVENTS_H
#define QUARVEL_PLATFORM_HOST_KEY_EVENTS_H

// Key events, as the screens report them, and the keyboard state they make.

void host_key_escape(bool down);
void host_key_stroke();
void host_key_close();

// True once Esc or closing the screen asked the drawing to stop.
bool host_stop_requested();
// True while a keystroke or a break waits to end the hold.
bool host_keystroke_or_break_waiting();

#endif
