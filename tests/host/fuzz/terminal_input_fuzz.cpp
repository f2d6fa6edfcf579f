// Feeds the terminal input decoder arbitrary bytes, cut into reads and with the wait for
// a sequence's rest running out at points the input chooses.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "../../../platform/host/terminal/terminal_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where reads end and where the wait runs out.
  const unsigned pattern = data[0];
  ++data;
  --size;
  TerminalInput input;
  terminal_input_reset(&input);
  KeyEvents events = {0, 0, 0, 0};
  size_t at = 0;
  unsigned round = 0;
  while (at < size) {
    const size_t piece = 1 + (pattern >> (round % 4 * 2) & 3) * (1 + round % 5);
    const size_t count = piece < size - at ? piece : size - at;
    terminal_input_take(&input, data + at, static_cast<unsigned>(count), &events);
    at += count;
    if (input.held_length > sizeof input.held) abort();
    if (pattern >> (round % 8) & 1) {
      terminal_input_time_up(&input, &events);
      if (terminal_input_pending(&input)) abort();
    }
    ++round;
  }
  terminal_input_time_up(&input, &events);
  if (terminal_input_pending(&input)) abort();
  // No byte makes more than one key.
  if (events.escapes + events.keystrokes + events.breaks + events.suspends > size) abort();
  return 0;
}
