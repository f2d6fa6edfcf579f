#include "names.h"

namespace {

unsigned escape_byte(unsigned char byte, char* out) {
  static const char hex_digits[] = "0123456789ABCDEF";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = hex_digits[byte >> 4];
  out[3] = hex_digits[byte & 15];
  return 4;
}

// The length of the valid UTF-8 sequence at the start of bytes, or 0.
unsigned utf8_sequence_length(const unsigned char* bytes, unsigned length) {
  const unsigned char lead = bytes[0];
  unsigned needed = 0;
  unsigned smallest = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    needed = 2, smallest = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    needed = 3, smallest = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    needed = 4, smallest = 0x10000;
  else
    return 0;
  if (length < needed) return 0;
  unsigned code = lead & (0x7F >> needed);
  for (unsigned i = 1; i < needed; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (bytes[i] & 0x3F);
  }
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return needed;
}

bool is_control(const unsigned char* bytes, unsigned sequence) {
  if (sequence == 1) return bytes[0] < 0x20 || bytes[0] == 0x7F;
  // U+0080..U+009F, the C1 controls, which some terminals obey.
  return sequence == 2 && bytes[0] == 0xC2 && bytes[1] < 0xA0;
}

}  // namespace

unsigned host_printable_character(const char* name, unsigned length, char* out, unsigned* taken) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
  const unsigned sequence = utf8_sequence_length(bytes, length);
  if (sequence == 0 || is_control(bytes, sequence)) {
    *taken = 1;
    return escape_byte(bytes[0], out);
  }
  for (unsigned i = 0; i < sequence; ++i) out[i] = name[i];
  *taken = sequence;
  return sequence;
}
