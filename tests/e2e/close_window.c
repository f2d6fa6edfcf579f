/* Asks a window to close the way a window manager does: a WM_DELETE_WINDOW message.
   Usage: close_window WINDOW-ID */

#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: close_window WINDOW-ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "close_window: cannot open the display\n");
    return 1;
  }
  XEvent message = {0};
  message.xclient.type = ClientMessage;
  message.xclient.window = (Window)strtoul(argv[1], NULL, 0);
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, message.xclient.window, False, NoEventMask, &message);
  XCloseDisplay(display);
  return 0;
}
