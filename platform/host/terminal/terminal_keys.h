#ifndef QUARVEL_PLATFORM_HOST_TERMINAL_KEYS_H
#define QUARVEL_PLATFORM_HOST_TERMINAL_KEYS_H

// The terminal's keys: its bytes read as they arrive and decoded into key events.

// Starts afresh, with no sequence held.
void terminal_keys_reset();

// Reads every byte waiting, without blocking but for the short wait that tells a lone
// Esc from the start of a sequence, and reports the keys they make.
void terminal_keys_take();

#endif
