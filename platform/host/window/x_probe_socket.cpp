// Asking the X server without Xlib, for a build without X11 in which SDL may still speak X.

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "x_probe.h"

// Without Xlib, a local X server (":N" or "unix:N") is asked by hand with the protocol's
// connection set-up, without authorisation: any answer, accepted or refused, shows that it
// answers, and SDL is left to find out the rest. Other servers are left to SDL.
void x_probe_ask_server(XProbeAnswer* answer) {
  answer->connected = true;
  answer->drawable = true;
  const char* display = getenv("DISPLAY");
  const char* colon = display != nullptr ? strrchr(display, ':') : nullptr;
  if (colon == nullptr) return;
  const size_t host_length = static_cast<size_t>(colon - display);
  if (host_length != 0 && !(host_length == 4 && strncmp(display, "unix", 4) == 0)) return;
  const int number = atoi(colon + 1);
  const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) return;
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // Linux's abstract name first, as Xlib does, then the file.
  const int length =
      snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "/tmp/.X11-unix/X%d", number);
  const socklen_t abstract_size =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  bool connected =
      connect(connection, reinterpret_cast<const sockaddr*>(&address), abstract_size) == 0;
  if (!connected) {
    memmove(address.sun_path, address.sun_path + 1, static_cast<size_t>(length) + 1);
    connected =
        connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  answer->connected = connected;
  // Byte order 'l', protocol 11.0, no authorisation.
  const unsigned char set_up[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  unsigned char reply = 0;
  if (connected && write(connection, set_up, sizeof set_up) == sizeof set_up) {
    if (read(connection, &reply, 1) < 0) {
    }
  }
  close(connection);
}
