#include "console_stream.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

struct ConsoleStream {
  int descriptor;  // -1 until opened
  bool plain;
};

ConsoleStream stream = {-1, false};

}  // namespace

int console_stream_descriptor() {
  if (stream.descriptor < 0) {
    stream.descriptor = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (stream.descriptor < 0) stream.descriptor = STDERR_FILENO;
    stream.plain = !isatty(stream.descriptor);
  }
  return stream.descriptor;
}

bool console_stream_is_plain() {
  console_stream_descriptor();
  return stream.plain;
}
