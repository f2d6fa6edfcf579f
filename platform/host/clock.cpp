/*
 * Reads the monotonic clock as seconds, and splits a span of seconds into a timespec.
 */
#include "clock.h"

double host_seconds_now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct timespec host_timespec(double seconds) {
  struct timespec span;
  span.tv_sec = static_cast<time_t>(seconds);
  // 1.25 seconds gives 1 second and 250000000 nanoseconds.
  span.tv_nsec = static_cast<long>((seconds - static_cast<double>(span.tv_sec)) * 1e9);
  return span;
}
