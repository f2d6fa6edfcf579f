#include "loop.h"

#include "file_progress.h"
#include "key_state.h"
#include "window.h"

namespace {

// Messages are taken with each frame while the drawing runs: keys act within a frame,
// and each look at the queue is a trip to Wine's server, which a busy machine delays.

struct Loop {
  bool running;
  double ticks_per_second;
  double frame_interval;
  double next_frame;
  // Pixels may have been stored since the last frame.
  bool unshown;
};

Loop loop;

double seconds_now() {
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  return static_cast<double>(ticks.QuadPart) / loop.ticks_per_second;
}

void present_frame(double now) {
  window_take_messages();
  window_present(file_percent_read());
  loop.unshown = false;
  loop.next_frame = now + loop.frame_interval;
}

}  // namespace

void loop_start() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  loop.ticks_per_second = static_cast<double>(frequency.QuadPart);
  loop.frame_interval = window_frame_interval();
  loop.running = true;
  const double now = seconds_now();
  loop.next_frame = now + loop.frame_interval;
}

void loop_stop() { loop.running = false; }

void loop_drawing_done() {
  if (!loop.running) return;
  window_present(-1);
  loop.unshown = false;
}

void loop_poll() {
  if (!loop.running) return;
  loop.unshown = true;
  const double now = seconds_now();
  if (now >= loop.next_frame) present_frame(now);
}

DWORD loop_milliseconds_to_frame() {
  const double left = loop.running ? loop.next_frame - seconds_now() : loop.frame_interval;
  return left > 0 ? static_cast<DWORD>(left * 1000) + 1 : 0;
}

bool loop_wait(HANDLE object) {
  HANDLE objects[2];
  DWORD count = 0;
  if (object != nullptr) objects[count++] = object;
  objects[count++] = keys_wake_event();
  DWORD timeout = INFINITE;
  // What was drawn shows within a frame even while the file gives nothing more.
  if (loop.running && loop.unshown) {
    const double left = loop.next_frame - seconds_now();
    timeout = left > 0 ? static_cast<DWORD>(left * 1000) + 1 : 0;
  }
  const DWORD woken =
      MsgWaitForMultipleObjectsEx(count, objects, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (loop.running && loop.unshown && seconds_now() >= loop.next_frame) {
    present_frame(seconds_now());
  }
  window_take_messages();
  return object != nullptr && woken == WAIT_OBJECT_0;
}
