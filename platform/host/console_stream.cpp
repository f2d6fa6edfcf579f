#include "console_stream.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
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
    // A dumb terminal takes no escape sequences: plain lines there too.
    const char* term = getenv("TERM");
    stream.plain = !isatty(stream.descriptor) || (term != nullptr && strcmp(term, "dumb") == 0);
  }
  return stream.descriptor;
}

bool console_stream_is_plain() {
  console_stream_descriptor();
  return stream.plain;
}
