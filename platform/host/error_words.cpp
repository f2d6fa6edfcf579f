/*
 * Copies strerror's text for an error number into words, cut to room - 1 characters.
 */
#include "error_words.h"

#include <string.h>

unsigned host_error_words(int error, char* words, unsigned room) {
  if (room == 0) return 0;
  const char* said = strerror(error);
  unsigned length = 0;
  for (; said[length] != 0 && length + 1 < room; ++length) {
    const char c = said[length];
    const bool printable = c >= ' ' && c <= '~';
    // Bytes outside printable ASCII become '?', and only a capital first character is lowered.
    words[length] = !printable ? '?' : length == 0 && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  }
  words[length] = 0;
  return length;
}
