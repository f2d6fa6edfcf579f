/*
 * Counts the arguments in a raw command tail and keeps where the first one starts and how long it
 * is.
 */
#include "arguments.h"

namespace {

// The unsigned char cast keeps bytes 80h and above from comparing as negative, so they stay
// argument characters.
bool separates(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

unsigned split_arguments(const char* tail, unsigned length, Argument* first) {
  // first starts out empty, so a tail of only separators returns 0 and still leaves it valid.
  first->text = tail;
  first->length = 0;
  unsigned count = 0;
  unsigned i = 0;
  while (i < length) {
    while (i < length && separates(tail[i])) ++i;
    if (i == length) break;
    const unsigned start = i;
    while (i < length && !separates(tail[i])) ++i;
    if (count == 0) {
      first->text = tail + start;
      first->length = i - start;
    }
    ++count;
  }
  return count;
}
