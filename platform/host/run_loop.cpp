// The run loop: frames at the screen's pace and keys as they arrive, while the viewer
// draws; sleeps without using the processor when there is nothing to do.

#include "run_loop.h"

#include <poll.h>
#include <signal.h>

#include "clock.h"
#include "key_events.h"
#include "screen.h"

namespace {

// Keys are read this often while the drawing runs, so that a lone Esc is told from
// Alt and a key by when its bytes arrived, not by when the next frame came.
const double input_interval = 0.002;

struct RunLoop {
  // The screen the picture is shown on, or null in text mode.
  const HostScreen* screen;
  double next_frame;
  double next_input;
  // Pixels may have been stored since the last frame.
  bool unshown;
};

RunLoop loop = {nullptr, 0, 0, false};

void schedule_frame(double now) { loop.next_frame = now + loop.screen->frame_interval(); }

void present_frame() {
  loop.screen->pump_events();
  // A frame that shows a picture about to go would only hold up the end.
  if (host_stop_requested()) return;
  loop.screen->present(true);
  loop.unshown = false;
  schedule_frame(host_seconds_now());
}

// How long a wait for the file may sleep: what was stored must be shown within a frame
// even when no more data comes, so the wait ends for the frame that shows it.
bool frame_timeout(struct timespec* timeout) {
  if (loop.screen == nullptr || !loop.unshown) return false;
  const double left = loop.next_frame - host_seconds_now();
  if (left <= 0) {
    present_frame();
    return false;
  }
  *timeout = host_timespec(left);
  return true;
}

}  // namespace

void run_loop_start(const HostScreen* screen) {
  loop.screen = screen;
  const double now = host_seconds_now();
  schedule_frame(now);
  loop.next_input = now;
}

void run_loop_stop() { loop.screen = nullptr; }

void run_loop_poll() {
  if (loop.screen == nullptr) return;
  loop.unshown = true;
  const double now = host_seconds_now();
  if (now >= loop.next_frame) {
    present_frame();
    loop.next_input = now + input_interval;
  } else if (now >= loop.next_input && loop.screen->take_input != nullptr) {
    loop.screen->take_input();
    loop.next_input = now + input_interval;
  }
}

void run_loop_take_events() {
  if (loop.screen != nullptr) loop.screen->pump_events();
}

namespace {

void sleep_until(int descriptor, bool break_ends) {
  run_loop_take_events();
  // SIGINT stays blocked from the check to the sleep, so that it cannot slip between.
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &previous);
  // A keystroke ends the final wait, not a wait for the file's data.
  const bool waiting_for_file = descriptor >= 0;
  // A screen without a descriptor to watch is asked again now and then. A frame due now
  // goes out before the check: the keys it reads while the terminal is slow to take it
  // (Esc, say) must be seen there, or the sleep would outlast them.
  struct timespec timeout = {0, 50 * 1000 * 1000};
  const bool frame_coming = waiting_for_file && frame_timeout(&timeout);
  const bool done = host_stop_requested() || (break_ends && host_break_waiting()) ||
                    (!waiting_for_file && host_keystroke_or_break_waiting());
  if (!done) {
    struct pollfd watched[2];
    nfds_t count = 0;
    const int screen = loop.screen != nullptr ? loop.screen->event_descriptor() : -1;
    if (screen >= 0) watched[count++] = {screen, POLLIN, 0};
    if (descriptor >= 0) watched[count++] = {descriptor, POLLIN, 0};
    const bool timed = frame_coming || (screen < 0 && loop.screen != nullptr);
    ppoll(watched, count, timed ? &timeout : nullptr, &previous);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  run_loop_take_events();
}

}  // namespace

void run_loop_wait(int descriptor) { sleep_until(descriptor, false); }

void run_loop_wait_for_read(int descriptor) { sleep_until(descriptor, true); }
