#ifndef QUARVEL_PLATFORM_HOST_SCREEN_H
#define QUARVEL_PLATFORM_HOST_SCREEN_H

// The places the host shows the picture on, and the picture they show.

#include "../display.h"

// The picture as the viewer stores it; a screen shows it when asked.
extern unsigned char host_framebuffer[display_pixel_count];

// A place the host shows the picture on: a window, or the terminal itself.
struct HostScreen {
  // Makes the picture ready to be shown, black until the first frame; false when this
  // screen cannot be had here.
  bool (*open)();
  // Shows host_framebuffer as it is now; drawing says whether more is coming.
  void (*present)(bool drawing);
  // Takes the screen's waiting events into the keyboard state, without blocking.
  void (*pump_events)();
  // Takes the keys that arrived since, without blocking; called between frames too, so
  // that keys are read as they arrive. Null when pump_events is enough.
  void (*take_input)();
  // A descriptor that becomes readable when events wait, or -1 when there is none.
  int (*event_descriptor)();
  // Takes the picture away.
  void (*close)();
  // Seconds between two frames while the picture builds up.
  double (*frame_interval)();
  // Puts the terminal back as it was, from a signal handler; null when nothing to do.
  void (*restore_from_signal)();
};

extern const HostScreen host_sdl_screen;
extern const HostScreen host_terminal_screen;

// The screen in use while the picture is shown, or null in text mode.
extern const HostScreen* host_screen;

#endif
