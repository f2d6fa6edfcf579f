/*
 * Writes one shown piece of a file name. A decoded, non-hidden UTF-8 sequence is copied byte for
 * byte. Otherwise only the first byte is taken and written as \xNN (0x1B gives \x1B), so the next
 * call starts again at the following byte.
 */
#include "names.h"

#include "../common/name_characters.h"

namespace {

unsigned escape_byte(unsigned char byte, char* out) {
  static const char hex_digits[] = "0123456789ABCDEF";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = hex_digits[byte >> 4];
  out[3] = hex_digits[byte & 15];
  return 4;
}

}  // namespace

unsigned host_printable_character(const char* name, unsigned length, char* out, unsigned* taken) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
  unsigned code = 0;
  const unsigned sequence = decode_utf8(bytes, length, &code);
  if (sequence == 0 || is_hidden_character(code)) {
    *taken = 1;
    return escape_byte(bytes[0], out);
  }
  for (unsigned i = 0; i < sequence; ++i) out[i] = name[i];
  *taken = sequence;
  return sequence;
}
