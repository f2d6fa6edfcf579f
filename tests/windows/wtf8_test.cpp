// Windows names as the viewer carries them: UTF-16, valid or not, to WTF-8 and back.

#include "../../platform/windows/wtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string to_wtf8(const std::u16string& units) {
  std::string out(units.size() * wtf8_bytes_per_unit + 8, '#');
  const unsigned length =
      wtf8_from_utf16(units.data(), static_cast<unsigned>(units.size()), &out[0]);
  EXPECT_LE(length, units.size() * wtf8_bytes_per_unit);
  return out.substr(0, length);
}

std::u16string to_utf16(const std::string& bytes) {
  std::u16string out(bytes.size() + 8, u'#');
  const unsigned length =
      utf16_from_wtf8(bytes.data(), static_cast<unsigned>(bytes.size()), &out[0]);
  EXPECT_LE(length, bytes.size());
  return out.substr(0, length);
}

TEST(Wtf8, EveryNameGoesThereAndBackUnchanged) {
  const struct {
    std::u16string units;
    std::string bytes;
  } cases[] = {
      {u"", ""},
      {u"scan.raw", "scan.raw"},
      {u"Gr\u00fc\u00dfe",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {u"\u65e5\u672c", "\xE6\x97\xA5\xE6\x9C\xAC"},
      // A pair of surrogates is one character of four bytes.
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      // Lone surrogates, which UTF-8 cannot spell, at the start, the middle and the end.
      {std::u16string(1, char16_t(0xD800)) + u"a",
       "\xED\xA0\x80"
       "a"},
      {u"a" + std::u16string(1, char16_t(0xDFFF)) + u"b",
       "a\xED\xBF\xBF"
       "b"},
      {u"a" + std::u16string(1, char16_t(0xDBFF)), "a\xED\xAF\xBF"},
      // A trail before a lead is two lone surrogates, not a pair.
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},
      {std::u16string(1, char16_t(0xFFFF)), "\xEF\xBF\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_wtf8(c.units), c.bytes);
    EXPECT_EQ(to_utf16(c.bytes), c.units);
  }
}

TEST(Wtf8, BytesThatStartNoCharacterBecomeReplacementCharacters) {
  const struct {
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"\x80", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                              // cut short
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xFF"
       "b",
       u"\uFFFDb"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf16(c.bytes), c.units);
}

}  // namespace
