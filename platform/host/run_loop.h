#ifndef QUARVEL_PLATFORM_HOST_RUN_LOOP_H
#define QUARVEL_PLATFORM_HOST_RUN_LOOP_H

// The host's periodic work while the picture is shown: frames at the screen's pace, keys
// as they arrive, and the waits between.

struct HostScreen;

// The picture has just opened black on the screen: the first frame is due one frame
// interval from now.
void run_loop_start(const HostScreen* screen);

// The picture is gone: no screen to serve until the next start.
void run_loop_stop();

// The drawing's moment for periodic work, between runs of pixels: takes the keys that
// arrived, and presents a frame and takes the screen's events when one is due.
void run_loop_poll();

// Takes the screen's waiting events, without blocking.
void run_loop_take_events();

// Sleeps until the screen or the given descriptor (-1 for none) has something, or a
// signal arrives; returns at once when the drawing is to stop or, with no descriptor,
// when a keystroke or a break is already waiting.
void run_loop_wait(int descriptor);

// The same for a read that another thread has under way and reports on the descriptor:
// a break ends this wait too, since the read may never return (a stalled mount).
void run_loop_wait_for_read(int descriptor);

#endif
