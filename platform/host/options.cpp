#include "options.h"

#include <string.h>
#include <unistd.h>

#include "../../viewer/texts.h"
#include "locale_text.h"
#include "output.h"

namespace {

// The program's words as the locale spells them, without the console's colours.
void put_text(const Text& text) {
  for (unsigned i = 0; i < text.length; ++i) {
    char spelled[8];
    output_put(spelled,
               host_locale_cp437_character(static_cast<unsigned char>(text.bytes[i]), spelled));
  }
  output_put("\n", 1);
}

}  // namespace

bool host_options_answer(int argc, const char* const* argv, int* exit_code) {
  if (argc != 2) return false;
  const bool help = strcmp(argv[1], "--help") == 0;
  if (!help && strcmp(argv[1], "--version") != 0) return false;
  output_set_descriptor(STDOUT_FILENO, nullptr);
  put_text(banner_text);
  if (help) {
    output_put("\n", 1);
    put_text(usage_text);
  }
  // A standard output that is gone or full says so in the exit code, not by SIGPIPE.
  *exit_code = output_send() ? 0 : 1;
  return true;
}
