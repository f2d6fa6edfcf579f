/*
 * Decodes one UTF-8 character with strict checks, and encodes a code point by its length class.
 */
#include "utf8.h"

unsigned decode_utf8(const unsigned char* bytes, unsigned length, unsigned* code_point) {
  const unsigned char lead = bytes[0];
  unsigned needed = 0;
  unsigned smallest = 0;
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  // The lead bytes 0xC0 and 0xC1 are left out, as they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 2, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 3, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 4, smallest = 0x10000;
  } else {
    return 0;
  }
  if (length < needed) return 0;
  // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three and 0x07 for four.
  unsigned code = lead & (0x7F >> needed);
  for (unsigned i = 1; i < needed; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (bytes[i] & 0x3F);
  }
  // For example, E0 80 80 decodes to 0, which is below 0x800, so the overlong form is refused. F4
  // 90 80 80 passes the lead test but exceeds U+10FFFF.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  *code_point = code;
  return needed;
}

unsigned encode_utf8(unsigned code_point, char out[4]) {
  // No range check is made; the caller keeps the code point at or below U+10FFFF.
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | code_point >> 6);
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | code_point >> 12);
    out[1] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | code_point >> 18);
  out[1] = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}
