#ifndef QUARVEL_PLATFORM_WINDOWS_LOOP_H
#define QUARVEL_PLATFORM_WINDOWS_LOOP_H

#include <windows.h>

// Frames at the screen's pace and messages as they come while the viewer draws; sleeps on
// the window's messages, a break and one object when there is nothing to do.

void loop_start();
void loop_stop();

// The drawing has ended: the whole picture now, and no progress in the title.
void loop_drawing_done();

// The drawing's periodic work: the window's messages, and a frame when one is due.
void loop_poll();

// How long the viewer may wait for something else before the window needs it: until the
// next frame is due, at most one frame's time.
DWORD loop_milliseconds_to_frame();

// Sleeps until the object (null for none) is signalled, a message or a break comes, or a
// frame of what was drawn is due; handles the messages and the frame. True when the object
// was signalled.
bool loop_wait(HANDLE object);

#endif
