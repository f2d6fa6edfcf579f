#include "name_characters.h"

namespace {

const unsigned hidden_ranges[][2] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
    {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180E, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE007F},
};

}  // namespace

unsigned decode_utf8(const unsigned char* bytes, unsigned length, unsigned* code_point) {
  const unsigned char lead = bytes[0];
  unsigned needed = 0;
  unsigned smallest = 0;
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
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
  unsigned code = lead & (0x7F >> needed);
  for (unsigned i = 1; i < needed; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (bytes[i] & 0x3F);
  }
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  *code_point = code;
  return needed;
}

bool is_hidden_character(unsigned code_point) {
  for (const auto& range : hidden_ranges) {
    if (code_point >= range[0] && code_point <= range[1]) return true;
  }
  return false;
}
