#include "wtf8.h"

#include "../common/utf8.h"

namespace {

bool is_lead_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool is_trail_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Reads one WTF-8 character: returns its length and sets *code_point, or returns 0 when the
// bytes start none. WTF-8 is UTF-8 that also keeps a lone surrogate in its three-byte form
// (ED A0..BF 80..BF), which UTF-8 forbids.
unsigned take_code_point(const unsigned char* bytes, unsigned length, unsigned* code_point) {
  const unsigned size = decode_utf8(bytes, length, code_point);
  if (size != 0) return size;
  if (length >= 3 && bytes[0] == 0xED && (bytes[1] & 0xE0) == 0xA0 && (bytes[2] & 0xC0) == 0x80) {
    *code_point = 0xD000 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
    return 3;
  }
  return 0;
}

}  // namespace

unsigned wtf8_from_utf16(const char16_t* units, unsigned count, char* out) {
  unsigned written = 0;
  for (unsigned i = 0; i < count; ++i) {
    unsigned code_point = units[i];
    if (is_lead_surrogate(code_point) && i + 1 < count && is_trail_surrogate(units[i + 1])) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    written += encode_utf8(code_point, out + written);
  }
  return written;
}

unsigned utf16_from_wtf8(const char* bytes, unsigned length, char16_t* out) {
  const unsigned char* next = reinterpret_cast<const unsigned char*>(bytes);
  unsigned written = 0;
  while (length != 0) {
    unsigned code_point = 0xFFFD;
    unsigned taken = take_code_point(next, length, &code_point);
    if (taken == 0) taken = 1;
    next += taken;
    length -= taken;
    if (code_point >= 0x10000) {
      out[written++] = static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(code_point);
    }
  }
  return written;
}
