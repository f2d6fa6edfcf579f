/*
 * Builds the title from the prefix, then the shown name cut to leave room for the progress, then
 * an optional percentage clamped to 100.
 */
#include "window_title.h"

#include "shown_name.h"

namespace {

const char prefix[] = "QUARVEL - ";
// " - 100%": the most the progress takes.
const unsigned progress_room = 7;

unsigned put(const char* text, char* out) {
  unsigned length = 0;
  while (text[length] != 0) {
    out[length] = text[length];
    ++length;
  }
  return length;
}

unsigned put_percent(unsigned percent, char* out) {
  unsigned length = put(" - ", out);
  // For example, 7 writes "7%", 42 writes "42%", and 100 writes "100%".
  if (percent >= 100) out[length++] = '1';
  if (percent >= 10) out[length++] = static_cast<char>('0' + percent / 10 % 10);
  out[length++] = static_cast<char>('0' + percent % 10);
  out[length++] = '%';
  return length;
}

}  // namespace

unsigned window_title(const char* name, unsigned length, int percent, char* out, unsigned room) {
  unsigned written = put(prefix, out);
  // The header's minimum room of 32 keeps this subtraction from wrapping.
  written += shown_name_title(name, length, out + written, room - written - progress_room);
  if (percent >= 0) {
    written += put_percent(percent > 100 ? 100u : static_cast<unsigned>(percent), out + written);
  }
  return written;
}
