#include "terminal_input.h"

namespace {

bool is_one_of(const char* set, unsigned char byte) {
  for (; *set != 0; ++set) {
    if (static_cast<unsigned char>(*set) == byte) return true;
  }
  return false;
}

void hold(TerminalInput* input, unsigned char byte) {
  if (input->held_length < sizeof input->held) {
    input->held[input->held_length++] = byte;
  } else {
    input->held_overflowed = true;
  }
}

void start_sequence(TerminalInput* input, TerminalInput::State state) {
  input->state = state;
  input->held_length = 0;
  input->held_overflowed = false;
  hold(input, 0x1b);
}

void finish(TerminalInput* input) {
  input->state = TerminalInput::ground;
  input->held_length = 0;
  input->held_overflowed = false;
}

// The parameters of a control sequence: the held bytes after ESC [.
const unsigned char* parameters(const TerminalInput* input) { return input->held + 2; }
unsigned parameter_count(const TerminalInput* input) { return input->held_length - 2; }

bool parameters_are(const TerminalInput* input, const char* text) {
  unsigned i = 0;
  for (; text[i] != 0; ++i) {
    if (i >= parameter_count(input) || parameters(input)[i] != static_cast<unsigned char>(text[i]))
      return false;
  }
  return i == parameter_count(input);
}

// A modified F3 (CSI 1;m R) and a cursor position report share their form; the report
// only comes when asked for, which this program never does, bar those modifiers.
bool is_modified_f3(const TerminalInput* input) {
  const unsigned count = parameter_count(input);
  return count >= 3 && count <= 4 && parameters(input)[0] == '1' && parameters(input)[1] == ';';
}

bool control_sequence_is_key(const TerminalInput* input, unsigned char final) {
  const unsigned count = parameter_count(input);
  if (count != 0 && is_one_of("<=>?", parameters(input)[0])) return false;
  for (unsigned i = 0; i < count; ++i) {
    if (parameters(input)[i] < 0x30) return false;  // intermediates: only in answers
  }
  switch (final) {
    case 'I':  // focus in and out
    case 'O':
      return count != 0;
    case 'M':  // mouse reports
    case 'c':  // answers to queries
    case 'n':
    case 't':
    case 'x':
    case 'y':
      return false;
    case 'R':
      return count == 0 || is_modified_f3(input);
    case '~':  // pasted text is framed by 200~ and 201~; it is no key itself
      return !parameters_are(input, "200") && !parameters_are(input, "201");
    default:
      return true;
  }
}

// ---- Key numbers: the kitty keyboard protocol's CSI code[:shifted];modifiers[:event] u and
// xterm's modifyOtherKeys CSI 27;modifiers;code ~.

// A parameter field's first two numbers, split by ':'; absent ones are 0.
struct Field {
  unsigned value;
  unsigned sub;
};

// The field numbered wanted (from 0, split by ';'); false where the parameters hold
// anything but digits, ':' and ';'.
bool read_field(const TerminalInput* input, unsigned wanted, Field* field) {
  const unsigned most = 0x7FFFFFFF / 10;
  field->value = field->sub = 0;
  unsigned number = 0;
  unsigned part = 0;
  for (unsigned i = 0; i < parameter_count(input); ++i) {
    const unsigned char byte = parameters(input)[i];
    if (byte >= '0' && byte <= '9') {
      unsigned* target = part == 0 ? &field->value : &field->sub;
      if (number == wanted && part < 2 && *target < most) *target = *target * 10 + (byte - '0');
    } else if (byte == ':') {
      ++part;
    } else if (byte == ';') {
      ++number;
      part = 0;
    } else {
      return false;
    }
  }
  return true;
}

unsigned field_count(const TerminalInput* input) {
  unsigned count = 1;
  for (unsigned i = 0; i < parameter_count(input); ++i) count += parameters(input)[i] == ';';
  return count;
}

// Modifier bits, one less than the number sent; the lock keys' bits say nothing of the key.
const unsigned shift_bit = 1, control_bit = 4, lock_bits = 64 | 128;
const unsigned key_release = 3;

// Keys that are no keystrokes in a terminal of the old kind: the modifiers and the locks
// pressed alone (kitty's private numbers from Caps Lock to Num Lock, and its shifts).
bool modifier_alone(unsigned code) {
  return (code >= 57358 && code <= 57360) || (code >= 57441 && code <= 57452);
}

void count_numbered_key(unsigned code, unsigned modifiers, KeyEvents* events) {
  const unsigned held = (modifiers > 0 ? modifiers - 1 : 0) & ~lock_bits;
  if (modifier_alone(code)) return;
  // Shift+Esc is Esc in a terminal of the old kind too; Alt+Esc and Ctrl+Esc are not.
  if (code == 27 && (held & ~shift_bit) == 0) {
    ++events->escapes;
    return;
  }
  const bool control_alone = (held & control_bit) != 0 && (held & ~(shift_bit | control_bit)) == 0;
  if (control_alone && (code == 'c' || code == 'C')) {
    ++events->breaks;
  } else if (control_alone && (code == 'z' || code == 'Z')) {
    ++events->suspends;
  } else {
    ++events->keystrokes;
  }
}

// A key's sequence, told by its final byte; a release is no key.
void count_sequence_key(const TerminalInput* input, unsigned char final, KeyEvents* events) {
  Field first, second, third;
  const bool numbers =
      read_field(input, 0, &first) && read_field(input, 1, &second) && read_field(input, 2, &third);
  if (numbers && second.sub == key_release) return;
  if (numbers && final == 'u' && parameter_count(input) != 0) {
    return count_numbered_key(first.value, second.value, events);
  }
  if (numbers && final == '~' && first.value == 27 && field_count(input) == 3) {
    return count_numbered_key(third.value, second.value, events);
  }
  ++events->keystrokes;
}

void take_byte(TerminalInput* input, unsigned char byte, KeyEvents* events);

// What is held was typed after all: ESC and the next byte are Alt and a key, or ESC
// alone is Esc; the bytes after them are taken anew as keys.
void give_up_sequence(TerminalInput* input, KeyEvents* events) {
  unsigned char rest[sizeof input->held];
  const unsigned rest_length = input->held_length > 2 ? input->held_length - 2 : 0;
  for (unsigned i = 0; i < rest_length; ++i) rest[i] = input->held[2 + i];
  if (input->held_length <= 1) {
    ++events->escapes;
  } else {
    ++events->keystrokes;
  }
  finish(input);
  for (unsigned i = 0; i < rest_length; ++i) take_byte(input, rest[i], events);
}

void take_ground_byte(TerminalInput* input, unsigned char byte, KeyEvents* events) {
  if (byte == 0x1b) {
    start_sequence(input, TerminalInput::after_escape);
  } else if (byte == 0x03) {
    ++events->breaks;  // Ctrl+C, which raw mode delivers as a byte
  } else if (byte == 0x1A) {
    ++events->suspends;  // Ctrl+Z, likewise
  } else if (byte < 0x80 || byte > 0xBF) {
    ++events->keystrokes;  // a UTF-8 character counts once, at its first byte
  }
}

void take_byte_after_escape(TerminalInput* input, unsigned char byte, KeyEvents* events) {
  if (byte == '[') {
    input->state = TerminalInput::control_sequence;
    hold(input, byte);
  } else if (byte == 'O') {
    input->state = TerminalInput::single_shift;
    hold(input, byte);
  } else if (is_one_of("]P_^X", byte)) {
    input->state = TerminalInput::control_string;
    hold(input, byte);
  } else if (byte < 0x20) {
    // Esc, then a control key (another Esc included) taken on its own.
    ++events->escapes;
    finish(input);
    take_ground_byte(input, byte, events);
  } else {
    finish(input);
    ++events->keystrokes;  // Alt and a key
  }
}

void take_control_sequence_byte(TerminalInput* input, unsigned char byte, KeyEvents* events) {
  if (byte >= 0x40 && byte <= 0x7E) {
    if (byte == 'M' && parameter_count(input) == 0) {
      // The old mouse report: three bytes of at least 32 follow.
      input->state = TerminalInput::mouse_report;
      hold(input, byte);
      return;
    }
    if (!input->held_overflowed && control_sequence_is_key(input, byte)) {
      count_sequence_key(input, byte, events);
    }
    return finish(input);
  }
  if (byte >= 0x20 && byte <= 0x3F) return hold(input, byte);
  // Not a sequence after all: what was held was typed, and the byte is taken anew.
  give_up_sequence(input, events);
  take_byte(input, byte, events);
}

void take_mouse_report_byte(TerminalInput* input, unsigned char byte, KeyEvents* events) {
  if (byte < 0x20) {
    give_up_sequence(input, events);
    return take_byte(input, byte, events);
  }
  hold(input, byte);
  if (input->held_length == 6) finish(input);  // ESC [ M and its three bytes
}

// Bytes a string may hold: text, and the format effectors.
bool belongs_in_string(unsigned char byte) {
  return byte >= 0x20 || (byte >= 0x08 && byte <= 0x0D);
}

void take_control_string_byte(TerminalInput* input, unsigned char byte, KeyEvents* events) {
  if (byte == 0x07) return finish(input);
  if (byte == 0x1b) {
    input->state = TerminalInput::control_string_escape;
    return hold(input, byte);
  }
  if (belongs_in_string(byte) && byte != 0x7F) return hold(input, byte);
  // A control key such as Ctrl+C ends no string: the string was typed, Alt and a key.
  give_up_sequence(input, events);
  take_byte(input, byte, events);
}

void take_byte(TerminalInput* input, unsigned char byte, KeyEvents* events) {
  switch (input->state) {
    case TerminalInput::ground:
      return take_ground_byte(input, byte, events);
    case TerminalInput::after_escape:
      return take_byte_after_escape(input, byte, events);
    case TerminalInput::control_sequence:
      return take_control_sequence_byte(input, byte, events);
    case TerminalInput::mouse_report:
      return take_mouse_report_byte(input, byte, events);
    case TerminalInput::single_shift:
      finish(input);
      ++events->keystrokes;
      return;
    case TerminalInput::control_string:
      return take_control_string_byte(input, byte, events);
    case TerminalInput::control_string_escape:
      // ESC \ ends the string; any other ESC starts something new.
      finish(input);
      if (byte == '\\') return;
      start_sequence(input, TerminalInput::after_escape);
      return take_byte(input, byte, events);
  }
}

}  // namespace

void terminal_input_reset(TerminalInput* input) { finish(input); }

void terminal_input_take(TerminalInput* input, const unsigned char* bytes, unsigned count,
                         KeyEvents* events) {
  for (unsigned i = 0; i < count; ++i) take_byte(input, bytes[i], events);
}

bool terminal_input_pending(const TerminalInput* input) {
  return input->state != TerminalInput::ground;
}

void terminal_input_time_up(TerminalInput* input, KeyEvents* events) {
  // Each round takes at least one held byte for good, so this ends.
  while (terminal_input_pending(input)) {
    if (input->held_overflowed) {
      // Too long to have been typed at once: a string from the terminal, cut off.
      finish(input);
      return;
    }
    give_up_sequence(input, events);
  }
}
