#ifndef QUARVEL_PLATFORM_HOST_TERMINAL_INPUT_H
#define QUARVEL_PLATFORM_HOST_TERMINAL_INPUT_H

// The terminal's input decoder: bytes in, key events out. Escape sequences that are no
// keys (focus and mouse reports, answers to queries, pasted text's frame, key releases)
// are dropped. Keys come as bytes, as escape sequences, and as the key numbers of the
// kitty keyboard protocol (CSI code;modifiers u) and of xterm's modifyOtherKeys
// (CSI 27;modifiers;code ~), where Esc, Ctrl+C and Ctrl+Z are sequences too.
// It does no I/O and reads no clock: a sequence that stops part way is held until the
// caller says the wait for its rest is over, and then it was keys typed (Esc, or Alt and
// a key, and what followed).

// What a run of bytes meant, added up.
struct KeyEvents {
  unsigned escapes;     // the Esc key
  unsigned keystrokes;  // every other key, Alt and a key included
  unsigned breaks;      // Ctrl+C
  unsigned suspends;    // Ctrl+Z
};

struct TerminalInput {
  enum State {
    ground,
    after_escape,
    control_sequence,
    mouse_report,
    single_shift,
    control_string,
    control_string_escape,
  };
  State state;
  // The bytes of the unfinished sequence, from its ESC; overflowed when it was longer.
  unsigned char held[64];
  unsigned held_length;
  bool held_overflowed;
};

// Starts afresh, holding nothing.
void terminal_input_reset(TerminalInput* input);

// Takes bytes as they were read, adding what they meant to events.
void terminal_input_take(TerminalInput* input, const unsigned char* bytes, unsigned count,
                         KeyEvents* events);

// True while an unfinished sequence is held, waiting for its rest.
bool terminal_input_pending(const TerminalInput* input);

// The wait for the rest is over: what is held was typed, not sent by the terminal.
void terminal_input_time_up(TerminalInput* input, KeyEvents* events);

#endif
