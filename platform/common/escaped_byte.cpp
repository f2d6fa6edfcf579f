/*
 * Spells a byte as backslash, x and two upper-case hex digits, high nibble first, writing no
 * terminating zero; flags the C0 controls and DEL.
 */
#include "escaped_byte.h"

void spell_escaped_byte(unsigned char byte, char out[escaped_byte_length]) {
  static const char hex_digits[] = "0123456789ABCDEF";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = hex_digits[byte >> 4];
  out[3] = hex_digits[byte & 15];
}

bool is_control_byte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }
