// Asking the X server through the system's own Xlib, which knows every form of DISPLAY
// and its authorisation.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "x_probe.h"

namespace {

unsigned bits_in(unsigned long mask) {
  unsigned count = 0;
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
}

// SDL's X11 window draws on true-colour visuals of 15, 16, 24 or 32 bits whose colours
// are at most 8 bits each; not on 8-bit palettes, nor on the 10 bits a colour of a deep
// colour screen (depth 30).
bool sdl_draws_on(const XVisualInfo& visual) {
  if (visual.c_class != TrueColor) return false;
  if (visual.depth != 15 && visual.depth != 16 && visual.depth != 24 && visual.depth != 32) {
    return false;
  }
  return bits_in(visual.red_mask) <= 8 && bits_in(visual.green_mask) <= 8 &&
         bits_in(visual.blue_mask) <= 8;
}

void choose_visual(Display* display, XProbeAnswer* answer) {
  const int screen = DefaultScreen(display);
  XVisualInfo wanted;
  wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
  if (found != nullptr && count > 0) {
    const bool palette = found[0].c_class == PseudoColor || found[0].c_class == StaticColor ||
                         found[0].c_class == GrayScale || found[0].c_class == StaticGray;
    snprintf(answer->colours, sizeof answer->colours, "%d-bit%s", found[0].depth,
             palette ? " palette" : "");
    answer->drawable = sdl_draws_on(found[0]);
  }
  if (found != nullptr) XFree(found);
  if (answer->drawable) return;
  // Another visual of the same screen, best first: deep colour screens have 24 or 32 bits
  // ones beside their default.
  static const int depths[] = {24, 32, 16, 15};
  for (const int depth : depths) {
    XVisualInfo match;
    if (XMatchVisualInfo(display, screen, depth, TrueColor, &match) && sdl_draws_on(match)) {
      answer->drawable = true;
      answer->x_visual = match.visualid;
      return;
    }
  }
}

// The server's reason for a refusal, which libxcb writes to standard error: caught in a
// pipe, first line only, printable characters only.
void take_refusal(int said, XProbeAnswer* answer) {
  char text[sizeof answer->refusal];
  const ssize_t got = read(said, text, sizeof text - 1);
  unsigned length = 0;
  for (ssize_t i = 0; i < got && text[i] != '\n'; ++i) {
    if (text[i] >= ' ' && text[i] <= '~') answer->refusal[length++] = text[i];
  }
  answer->refusal[length] = 0;
}

}  // namespace

void x_probe_ask_server(XProbeAnswer* answer) {
  int said[2] = {-1, -1};
  if (pipe2(said, O_CLOEXEC | O_NONBLOCK) == 0) dup2(said[1], 2);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    if (said[0] >= 0) take_refusal(said[0], answer);
    return;
  }
  answer->connected = true;
  choose_visual(display, answer);
  XCloseDisplay(display);
}
