// The tables every backend that is not a PC shows the PC's picture and text with.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../../platform/common/cp437.h"
#include "../../platform/common/palette.h"

namespace {

TEST(Palette, IsTheVgaDefaultTableWidenedToEightBits) {
  std::ifstream table(PALETTE_FILE);
  ASSERT_TRUE(table) << PALETTE_FILE;
  std::string line;
  unsigned entries = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    unsigned index, red, green, blue;
    ASSERT_TRUE(fields >> index >> red >> green >> blue) << line;
    ASSERT_LT(index, 256u) << line;
    const unsigned dac[3] = {red, green, blue};
    for (unsigned channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(vga_palette[index][channel], (dac[channel] << 2) | (dac[channel] >> 4))
          << "index " << index;
    }
    ++entries;
  }
  EXPECT_EQ(entries, 256u);
}

TEST(Cp437, ShowsEveryByteAsThePrintableCharacterOfTheVgaFont) {
  const struct {
    unsigned char byte;
    unsigned short code_point;
  } cases[] = {
      {0x00, 0x0020}, {0x01, 0x263A}, {0x1B, 0x2190}, {'A', 'A'},     {0x7F, 0x2302},
      {0x80, 0x00C7}, {0xB3, 0x2502}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode[c.byte], c.code_point) << +c.byte;
  // No byte of the program's text may reach a terminal as a control code.
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned code_point = cp437_to_unicode[byte];
    EXPECT_FALSE(code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) << byte;
  }
}

}  // namespace
