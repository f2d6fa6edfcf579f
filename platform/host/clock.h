#ifndef QUARVEL_PLATFORM_HOST_CLOCK_H
#define QUARVEL_PLATFORM_HOST_CLOCK_H

// The one clock the host times its frames and waits by: monotonic, so that a change of
// the system's time cannot stall a frame or end a wait early.

#include <time.h>

// Seconds since some fixed moment.
double host_seconds_now();

// A span of seconds (0 or more) as a timespec, for the waits that take one.
struct timespec host_timespec(double seconds);

#endif
