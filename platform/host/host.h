#ifndef QUARVEL_PLATFORM_HOST_HOST_H
#define QUARVEL_PLATFORM_HOST_HOST_H

// What the host backend's parts share with each other; the viewer never sees it.

#include "../display.h"

extern const unsigned char host_palette[256][3];
extern const char* const host_cp437_to_utf8[256];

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
  // A descriptor that becomes readable when events wait, or -1 when there is none.
  int (*event_descriptor)();
  // Takes the picture away.
  void (*close)();
  // Seconds between two frames while the picture builds up.
  double (*frame_interval)();
  // Puts the terminal back as it was, from a signal handler; null when nothing to do.
  void (*restore_from_signal)();
};

// The desktop's display servers worth trying: those the environment names that did not
// keep silent past a time limit when asked.
struct HostDesktop {
  bool x11;
  bool wayland;
};
HostDesktop host_ask_desktop();
// True when Ctrl+C ended the asking.
bool host_desktop_wait_interrupted();

extern const HostScreen host_sdl_screen;
extern const HostScreen host_terminal_screen;

// The screen in use while the picture is shown, or null in text mode.
extern const HostScreen* host_screen;

// Presents a frame and takes the screen's events; the Esc tests call it when one is due.
void host_tick();
// The next frame is due one frame interval from now.
void host_schedule_frame();

// Sleeps until the screen or the given descriptor (-1 for none) has something, or a
// signal arrives; returns at once when the drawing is to stop or, with no descriptor,
// when a keystroke or a break is already waiting.
void host_wait(int descriptor);

// True once Esc or closing the screen asked the drawing to stop.
bool host_stop_requested();

// Key events, as the screens report them.
void host_key_escape(bool down);
void host_key_stroke();
void host_key_close();
void host_note_break();

// The open file, for the window's title and its progress.
const char* host_file_name();
// How much of the file has been read, from 0 to 1, or -1 when its size is not known.
double host_file_progress();

// Shows the character at the start of a file name's bytes as UTF-8 in out (4 bytes):
// itself when it is valid UTF-8 and no control character, else its first byte as \xNN.
// Returns the bytes written; *taken says how many of the name's bytes it stood for.
unsigned host_printable_character(const char* name, unsigned length, char* out, unsigned* taken);

// The console's descriptor, the controlling terminal or standard error.
int host_console_descriptor();
// Puts the terminal's own colours back; safe in a signal handler.
void host_console_restore();
// The console starts over in its start-up colour, as after a mode switch.
void host_console_reset_colour();

// Set by SIGINT and by Ctrl+C or Ctrl+Break on a screen: the console's break flag, and
// a keystroke for the final wait.
extern volatile int host_break_noted;
extern volatile int host_break_keystroke;

#endif
