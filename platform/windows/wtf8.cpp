#include "wtf8.h"

namespace {

bool is_lead_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool is_trail_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

unsigned put_code_point(unsigned code_point, char* out) {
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

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Reads one WTF-8 character: returns its length and sets *code_point, or returns 0 when the
// bytes start none. Unlike UTF-8, the three-byte forms of the surrogates are characters here.
unsigned take_code_point(const unsigned char* bytes, unsigned length, unsigned* code_point) {
  const unsigned first = bytes[0];
  unsigned size = 0;
  unsigned value = 0;
  unsigned smallest = 0;
  if (first < 0x80) {
    *code_point = first;
    return 1;
  } else if (first >= 0xC2 && first <= 0xDF) {
    size = 2, value = first & 0x1F, smallest = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    size = 3, value = first & 0x0F, smallest = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    size = 4, value = first & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (length < size) return 0;
  for (unsigned i = 1; i < size; ++i) {
    if (!is_continuation(bytes[i])) return 0;
    value = value << 6 | (bytes[i] & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF) return 0;
  *code_point = value;
  return size;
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
    written += put_code_point(code_point, out + written);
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
