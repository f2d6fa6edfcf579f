#include "system_words.h"

#include "../common/cp437.h"

namespace {

char cp437_byte(char16_t unit) {
  // Printable ASCII is itself; code page 437's pictures for the control codes are not
  // what a system message means by them.
  if (unit >= 0x20 && unit < 0x7F) return static_cast<char>(unit);
  if (unit < 0x80) return ' ';
  for (unsigned byte = 0x80; byte < 256; ++byte) {
    if (cp437_to_unicode[byte] == unit) return static_cast<char>(byte);
  }
  return '?';
}

bool is_space(char16_t unit) {
  return unit == u' ' || unit == u'\r' || unit == u'\n' || unit == u'\t';
}

bool is_upper(char16_t unit) { return unit >= u'A' && unit <= u'Z'; }

}  // namespace

unsigned system_words(const char16_t* message, unsigned length, char* words, unsigned room) {
  if (room == 0) return 0;
  while (length != 0 && is_space(message[0])) {
    ++message;
    --length;
  }
  while (length != 0 && (is_space(message[length - 1]) || message[length - 1] == u'.')) --length;
  unsigned count = 0;
  bool last_was_space = false;
  for (unsigned i = 0; i < length && count + 1 < room; ++i) {
    const bool space = is_space(message[i]);
    if (space && last_was_space) continue;
    last_was_space = space;
    char byte = space ? ' ' : cp437_byte(message[i]);
    // "The" becomes "the"; "I/O" and "COM1" stay as they are.
    if (i == 0 && is_upper(message[0]) &&
        !(length > 1 && (is_upper(message[1]) || message[1] == u'/'))) {
      byte = static_cast<char>(byte - 'A' + 'a');
    }
    words[count++] = byte;
  }
  words[count] = 0;
  return count;
}
