#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../../platform/common/name_characters.h"
#include "../../platform/web/base64.h"
#include "../../platform/web/tables.h"

namespace {

TEST(WebTables, PaletteIsTheVgaDefaultAsOpaqueCanvasPixels) {
  std::ifstream table(PALETTE_FILE);
  ASSERT_TRUE(table) << PALETTE_FILE;
  std::string line;
  unsigned rows = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    unsigned index, red, green, blue;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u %u %u %u", &index, &red, &green, &blue), 4) << line;
    const auto widen = [](unsigned v) { return (v << 2) | (v >> 4); };
    const unsigned pixel = web_palette_rgba[index];
    EXPECT_EQ(pixel & 0xFF, widen(red)) << index;
    EXPECT_EQ(pixel >> 8 & 0xFF, widen(green)) << index;
    EXPECT_EQ(pixel >> 16 & 0xFF, widen(blue)) << index;
    EXPECT_EQ(pixel >> 24, 0xFFu) << index;
    ++rows;
  }
  EXPECT_EQ(rows, 256u);
}

TEST(WebTables, Cp437ShowsEveryByteAsAPrintableCharacter) {
  const struct {
    unsigned char byte;
    unsigned short code_point;
  } cases[] = {
      {0x00, 0x0020}, {0x01, 0x263A}, {0x1B, 0x2190}, {'A', 'A'},     {0x7F, 0x2302},
      {0x80, 0x00C7}, {0xB3, 0x2502}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases) EXPECT_EQ(web_cp437_to_unicode[c.byte], c.code_point) << +c.byte;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned code_point = web_cp437_to_unicode[byte];
    EXPECT_FALSE(code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) << byte;
  }
}

TEST(WebTables, Utf8NamesDecodeOrAreRefused) {
  const struct {
    const char* bytes;
    unsigned taken;
    unsigned code_point;
  } cases[] = {
      {"A", 1, 'A'},
      {"\xC3\x9F", 2, 0xDF},
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xC3", 0, 0},              // cut short
      {"\xC0\xAF", 0, 0},          // overlong
      {"\xE0\x80\xAF", 0, 0},      // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\x80", 0, 0},              // a lone continuation byte
      {"\xFF", 0, 0},
      {"\xC3(", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string bytes = c.bytes;
    unsigned code_point = 0;
    const unsigned taken = decode_utf8(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned>(bytes.size()), &code_point);
    EXPECT_EQ(taken, c.taken) << bytes;
    if (taken != 0) {
      EXPECT_EQ(code_point, c.code_point) << bytes;
    }
  }
}

TEST(WebTables, Base64IsTheStandardPaddedAlphabet) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFF\xFE\x3E\x3F", 5), "AP/+Pj8="},
  };
  for (const auto& c : cases) EXPECT_EQ(base64_encode(c.bytes), c.text) << c.bytes;
}

}  // namespace
