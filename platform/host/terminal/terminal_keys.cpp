#include "terminal_keys.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "../clock.h"
#include "../key_events.h"
#include "terminal_device.h"
#include "terminal_input.h"

namespace {

// A terminal sends a key's whole sequence at once, so a sequence still unfinished this
// long after its first bytes arrived was typed: a lone Esc, or Alt and a key.
const double sequence_wait_seconds = 0.010;

struct TerminalKeys {
  TerminalInput decoder;
  double held_since;
};

TerminalKeys keys;

void report(const KeyEvents& events) {
  for (unsigned i = 0; i < events.escapes; ++i) {
    // Down and up at once: the latch keeps it for the viewer's next Esc test.
    host_key_escape(true);
    host_key_escape(false);
    host_key_stroke();
  }
  for (unsigned i = 0; i < events.keystrokes; ++i) host_key_stroke();
  if (events.breaks != 0) host_key_break();  // this platform's Ctrl+Break
  // Last, so that the keys typed before it are noted first; the program goes on from here
  // once continued.
  if (events.suspends != 0) terminal_device_suspend();
}

bool more_input_within(double seconds) {
  struct pollfd watched = {terminal_device_input(), POLLIN, 0};
  const int milliseconds = static_cast<int>(seconds * 1000 + 0.999);
  return poll(&watched, 1, milliseconds) > 0;
}

}  // namespace

void terminal_keys_reset() { terminal_input_reset(&keys.decoder); }

void terminal_keys_take() {
  // Given back at a stop and continued in the background, the terminal's keys are the
  // shell's: the program waits for the foreground first.
  terminal_device_hold();
  KeyEvents events = {0, 0, 0, 0};
  unsigned char bytes[256];
  for (;;) {
    const ssize_t got = read(terminal_device_input(), bytes, sizeof bytes);
    if (got > 0) {
      const bool was_pending = terminal_input_pending(&keys.decoder);
      terminal_input_take(&keys.decoder, bytes, static_cast<unsigned>(got), &events);
      // The wait counts from the bytes that started what is held.
      const bool new_sequence = !was_pending || memchr(bytes, 0x1b, static_cast<size_t>(got));
      if (new_sequence) keys.held_since = host_seconds_now();
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      host_key_close();  // the terminal is gone
      break;
    }
    if (!terminal_input_pending(&keys.decoder)) break;
    const double waited = host_seconds_now() - keys.held_since;
    if (waited < sequence_wait_seconds && more_input_within(sequence_wait_seconds - waited)) {
      continue;
    }
    terminal_input_time_up(&keys.decoder, &events);
    break;
  }
  report(events);
}
