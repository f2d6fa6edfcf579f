#ifndef QUARVEL_PLATFORM_HOST_SCREEN_H
#define QUARVEL_PLATFORM_HOST_SCREEN_H

// The seam between the host's core and the places it shows the picture on: a window
// (window/) or the terminal itself (terminal/). The core picks a screen and drives it
// through this table; a screen reports its keys through key_events.h. A screen's folder
// includes the platform's headers, this one, the core's headers that serve screens
// (clock.h, console_stream.h, error_words.h, file_progress.h, key_events.h, locale_text.h,
// output.h, signals.h), ../common/ and its own; the core includes no header of a screen's folder.

enum HostScreenOpen {
  host_screen_opened,
  // This screen cannot be had here: the next one is tried.
  host_screen_unavailable,
  // Ctrl+C cut the wait for it short: the run ends, with no other screen tried.
  host_screen_interrupted,
};

// A place the host shows the picture on.
struct HostScreen {
  // Makes the picture ready to be shown, black until the first frame. The screen shows
  // the picture from then on: display_pixel_count colour indices, which stay where they
  // are until close.
  HostScreenOpen (*open)(const unsigned char* picture);
  // Shows the picture as it is now; drawing says whether more is coming.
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
  // Gives back what the screen took of the terminal, from a signal handler, if it took
  // anything; null when it never takes anything.
  void (*restore_from_signal)();
};

// Says what the screen lacks when its open gives host_screen_unavailable, in a few words
// of printable ASCII ("no terminal"); display_missing() names what each screen tried
// lacks. Defined by the core.
void host_screen_lacks(const char* words);

// The screen's display went away for good (the X server ended, an ssh -X link dropped):
// says so in one line after "lost the display: ", gives the terminal back and ends the
// program with exit code 1. Defined by the core.
[[noreturn]] void host_screen_lost(const char* words);

// Defined by the screens' folders.
extern const HostScreen host_window_screen;
extern const HostScreen host_terminal_screen;

#endif
