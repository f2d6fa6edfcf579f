/*
 * Checks three host text helpers: how file names are shown, the code page 437 table and the
 * palette. printable() drives host_printable_character one character at a time. Valid, visible
 * UTF-8 is copied as it is, and every other byte is written as an upper-case \xNN escape. The
 * palette test reads an external table named by PALETTE_FILE and compares host_palette with it
 * entry by entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../platform/host/cp437.h"
#include "../platform/host/names.h"
#include "../platform/host/palette.h"

namespace {

// Each call reports through taken how many input bytes it used and returns how many bytes it wrote
// to out. Four bytes hold either the longest UTF-8 character or one \xNN escape; for example, 0xFF
// gives \xFF with one byte taken.
std::string printable(const std::string& name) {
  std::string shown;
  unsigned left = static_cast<unsigned>(name.size());
  const char* at = name.data();
  while (left != 0) {
    char out[4];
    unsigned taken = 0;
    const unsigned length = host_printable_character(at, left, out, &taken);
    shown.append(out, length);
    at += taken;
    left -= taken;
  }
  return shown;
}

// Broken input is escaped byte by byte: a cut-off lead byte, an overlong form and a surrogate each
// show every byte as \xNN. The C1 control is escaped even though it is well-formed UTF-8. A
// no-break space and a variation selector stay as they are.
TEST(HostNames, ShowValidUtf8AndEscapeEverythingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.raw", "plain.raw"},
      {"with space.raw", "with space.raw"},
      {"gr\xC3\xBC\xC3\x9F.raw", "gr\xC3\xBC\xC3\x9F.raw"},  // valid UTF-8 stays
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"bad\xFFname", "bad\\xFFname"},
      {"cut\xC3", "cut\\xC3"},
      {"overlong\xC0\xAF", "overlong\\xC0\\xAF"},
      {"surrogate\xED\xA0\x80", "surrogate\\xED\\xA0\\x80"},
      {"esc\x1b[31m", "esc\\x1B[31m"},
      {"c1\xC2\x9B"
       "31m",
       "c1\\xC2\\x9B31m"},  // CSI as a C1 control
      {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},
      {"heart\xE2\x9D\xA4\xEF\xB8\x8F", "heart\xE2\x9D\xA4\xEF\xB8\x8F"},  // with VS16
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.first), c.second) << c.first;
}

// Characters that change text direction or print as nothing are escaped, so one name cannot be
// made to look like another on screen. An ordinary visible hyphen is kept, for contrast.
TEST(HostNames, EscapeInvisibleFormatCharactersSoANameCannotPassForAnother) {
  // "exe.raw" spelt backwards behind a right-to-left override, and its kin.
  const std::pair<std::string, std::string> cases[] = {
      {"x\xE2\x80\xAEwar.exe", "x\\xE2\\x80\\xAEwar.exe"},             // U+202E
      {"\xE2\x80\xAA\xE2\x80\xAD", "\\xE2\\x80\\xAA\\xE2\\x80\\xAD"},  // U+202A, U+202D
      {"\xE2\x81\xA6"
       "a\xE2\x81\xA9",
       "\\xE2\\x81\\xA6"
       "a\\xE2\\x81\\xA9"},  // U+2066, U+2069
      {"a\xE2\x80\x8B"
       "b\xE2\x80\x8F"
       "c",
       "a\\xE2\\x80\\x8B"
       "b\\xE2\\x80\\x8F"
       "c"},                                               // U+200B, U+200F
      {"\xD8\x9C", "\\xD8\\x9C"},                          // U+061C
      {"\xEF\xBB\xBFX", "\\xEF\\xBB\\xBFX"},               // U+FEFF
      {"line\xE2\x80\xA8sep", "line\\xE2\\x80\\xA8sep"},   // U+2028
      {"soft\xC2\xADhyphen", "soft\\xC2\\xADhyphen"},      // U+00AD
      {"tag\xF3\xA0\x80\x81", "tag\\xF3\\xA0\\x80\\x81"},  // U+E0001
      {"\xE2\x80\x90x", "\xE2\x80\x90x"},                  // U+2010, a visible hyphen, stays
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.first), c.second) << c.first;
}

// The loop checks only the first byte of each entry: it may not be below 0x20 or equal to 0x7F.
TEST(HostText, Cp437ShowsEveryByteAsAPicture) {
  EXPECT_STREQ(host_cp437_to_utf8[0xE1], "\xC3\x9F");  // sharp s
  EXPECT_STREQ(host_cp437_to_utf8['A'], "A");
  EXPECT_STREQ(host_cp437_to_utf8[0x1B], "\xE2\x86\x90");
  EXPECT_STREQ(host_cp437_to_utf8[0xDB], "\xE2\x96\x88");  // full block
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned char first = static_cast<unsigned char>(host_cp437_to_utf8[byte][0]);
    EXPECT_TRUE(first >= 0x20 && first != 0x7F) << "byte " << byte << " is sent as a control code";
  }
}

// Empty lines and lines starting with # are skipped. Table values are six-bit and are widened to
// eight bits by shifting left two and copying the top two bits into the bottom. So 63 becomes 252
// | 3 = 255, 32 becomes 128 | 2 = 130, and 0 stays 0. Exactly 256 entries must be read.
TEST(HostText, PaletteMatchesTheVgaDefaultTable) {
  std::ifstream table(PALETTE_FILE);
  ASSERT_TRUE(table) << PALETTE_FILE;
  std::string line;
  unsigned entries = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    unsigned index, red, green, blue;
    ASSERT_TRUE(fields >> index >> red >> green >> blue) << line;
    const unsigned rgb[3] = {red, green, blue};
    for (unsigned channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(host_palette[index][channel], (rgb[channel] << 2) | (rgb[channel] >> 4))
          << "index " << index;
    }
    ++entries;
  }
  EXPECT_EQ(entries, 256u);
}

}  // namespace
