#ifndef QUARVEL_PLATFORM_HOST_RUN_LOOP_H
#define QUARVEL_PLATFORM_HOST_RUN_LOOP_H

// The host's periodic work while the picture is shown: frames at the screen's pace, keys
// as they arrive, and the waits between; and the break flags that SIGINT and Ctrl+C set.

// The picture has just opened black: the first frame is due one frame interval from now.
void run_loop_start();

// The drawing's moment for periodic work, between runs of pixels: takes the keys that
// arrived, and presents a frame and takes the screen's events when one is due.
void run_loop_poll();

// Sleeps until the screen or the given descriptor (-1 for none) has something, or a
// signal arrives; returns at once when the drawing is to stop or, with no descriptor,
// when a keystroke or a break is already waiting.
void run_loop_wait(int descriptor);

// Ctrl+C or Ctrl+Break: the console's break flag, and a keystroke for the final wait.
// Safe in a signal handler.
void run_loop_note_break();
// True once after a break was noted, then false until the next.
bool run_loop_take_break();
// True while the keystroke a break left waits; discard takes it.
bool run_loop_break_keystroke_waiting();
void run_loop_discard_break_keystroke();

#endif
