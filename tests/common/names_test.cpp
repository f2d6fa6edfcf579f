// How every backend shows a file name: UTF-8 read and written, \xNN for what is not shown
// as itself, and the title's shortening.

#include <gtest/gtest.h>

#include <string>

#include "../../platform/common/escaped_byte.h"
#include "../../platform/common/name_characters.h"
#include "../../platform/common/shown_name.h"
#include "../../platform/common/utf8.h"
#include "../../platform/common/window_title.h"

namespace {

// Builds a name's shown form piece by piece: next_shown_piece picks the piece at the current byte,
// shown_piece_utf8 spells it into at most four bytes and returns how many, and the walk moves on
// by piece.taken. The loop ends only if each piece takes at least one byte and no more than are
// left.
std::string shown(const std::string& name) {
  std::string text;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(name.data());
  unsigned left = static_cast<unsigned>(name.size());
  while (left != 0) {
    const ShownPiece piece = next_shown_piece(at, left);
    char utf8[4];
    text.append(utf8, shown_piece_utf8(piece, utf8));
    at += piece.taken;
    left -= piece.taken;
  }
  return text;
}

// The buffer is sixteen bytes longer than room and filled with '#', so any write past the returned
// length, even one still inside room, shows up as a changed '#'. The length must also fit room,
// and only the written prefix is returned.
std::string title(const std::string& name, unsigned room) {
  std::string out(room + 16, '#');
  const unsigned length =
      shown_name_title(name.data(), static_cast<unsigned>(name.size()), &out[0], room);
  EXPECT_LE(length, room) << name;
  EXPECT_EQ(out.substr(length), std::string(room + 16 - length, '#')) << "written past";
  return out.substr(0, length);
}

// A taken count of zero means the bytes were refused, and the code point is compared only for
// accepted input, so refused cases set no rule on what decode_utf8 leaves there. The bytes C3 then
// '(' are refused because '(' is not a continuation byte.
TEST(Utf8, DecodesValidCharactersAndRefusesTheRest) {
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
      {"\xED\xA0\x80", 0, 0},      // a surrogate (WTF-8's lone ones too)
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

// Each case sits at an edge of an encoded length (0x7F and 0x80, 0x7FF and 0x800, 0x10000,
// 0x10FFFF) and must decode back to itself using the same byte count. back starts at ~0u, so a
// decode that never writes the code point fails.
TEST(Utf8, EncodesEachLengthToItsBoundsAndBack) {
  const struct {
    unsigned code_point;
    const char* bytes;
  } cases[] = {
      {0x00, ""},  // the one byte 0
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    char out[4];
    const unsigned length = encode_utf8(c.code_point, out);
    // A std::string built from a const char* stops at the first zero byte, so the U+0000 case
    // expects one zero byte made here rather than its empty literal.
    const std::string expected = c.code_point == 0 ? std::string(1, '\0') : std::string(c.bytes);
    EXPECT_EQ(std::string(out, length), expected) << std::hex << c.code_point;
    unsigned back = ~0u;
    EXPECT_EQ(decode_utf8(reinterpret_cast<const unsigned char*>(out), length, &back), length);
    EXPECT_EQ(back, c.code_point);
  }
}

// The output is exactly escaped_byte_length characters with no terminator, compared as that many
// bytes; the hex digits are upper case, so 0xAB is spelt with AB, not ab.
TEST(EscapedByte, IsBackslashXAndTwoUpperCaseHexDigits) {
  const std::pair<unsigned char, std::string> cases[] = {
      {0x00, "\\x00"}, {0x09, "\\x09"}, {0x1B, "\\x1B"}, {0xAB, "\\xAB"}, {0xFF, "\\xFF"}};
  for (const auto& c : cases) {
    char out[escaped_byte_length];
    spell_escaped_byte(c.first, out);
    EXPECT_EQ(std::string(out, escaped_byte_length), c.second);
  }
}

TEST(EscapedByte, SingleByteNamesEscapeOnlyTheControls) {
  // All 256 byte values are checked: only 0x00 to 0x1F and 0x7F count as controls, so bytes 0x80
  // to 0xFF are not controls by this rule.
  for (unsigned byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(is_control_byte(static_cast<unsigned char>(byte)), byte < 0x20 || byte == 0x7F)
        << byte;
  }
}

// Valid UTF-8 is kept, and each byte outside an accepted character is escaped on its own: the
// overlong C0 AF becomes two escapes and the surrogate ED A0 80 three. A valid C1 control such as
// U+009B is escaped byte by byte, while U+00A0, just past the C1 range, is kept.
TEST(ShownName, ShowsValidUtf8AndEscapesEverythingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.raw", "plain.raw"},
      {"with space.raw", "with space.raw"},
      {"gr\xC3\xBC\xC3\x9F.raw", "gr\xC3\xBC\xC3\x9F.raw"},  // valid UTF-8 stays
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"bad\xFFname", "bad\\xFFname"},
      {"cut\xC3", "cut\\xC3"},
      {"overlong\xC0\xAF", "overlong\\xC0\\xAF"},
      {"surrogate\xED\xA0\x80", "surrogate\\xED\\xA0\\x80"},
      {"a\tb\x1b[2Jc\x7f.raw", "a\\x09b\\x1B[2Jc\\x7F.raw"},
      {"c1\xC2\x9B"
       "31m",
       "c1\\xC2\\x9B31m"},  // CSI as a C1 control
      {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},

  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.first), c.second) << c.first;
}

// Each hidden character is escaped as all of its UTF-8 bytes, not as one escape per code point;
// U+2010, right after U+200B to U+200F, is visible and kept.
TEST(ShownName, EscapesInvisibleFormatCharactersSoANameCannotPassForAnother) {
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
  for (const auto& c : cases) EXPECT_EQ(shown(c.first), c.second) << c.first;
}

// A selector after a visible character is escaped while that character stays, as with U+2764
// followed by U+FE0F. U+180A, just below the selectors U+180B to U+180F, is kept.
TEST(ShownName, EscapesVariationSelectorsWhichLeaveANameLookingTheSame) {
  // "scan\uFE0F.raw" shows exactly as "scan.raw".
  const std::pair<std::string, std::string> cases[] = {
      {"scan\xEF\xB8\x8F.raw", "scan\\xEF\\xB8\\x8F.raw"},  // U+FE0F, VS16
      {"heart\xE2\x9D\xA4\xEF\xB8\x8F", "heart\xE2\x9D\xA4\\xEF\\xB8\\x8F"},
      {"a\xEF\xB8\x80", "a\\xEF\\xB8\\x80"},                           // U+FE00, VS1
      {"a\xF3\xA0\x84\x80", "a\\xF3\\xA0\\x84\\x80"},                  // U+E0100, VS17
      {"a\xF3\xA0\x87\xAF", "a\\xF3\\xA0\\x87\\xAF"},                  // U+E01EF, VS256
      {"\xE1\xA0\x8B\xE1\xA0\x8F", "\\xE1\\xA0\\x8B\\xE1\\xA0\\x8F"},  // U+180B, U+180F
      {"\xE1\xA0\x8A", "\xE1\xA0\x8A"},  // U+180A, a visible Mongolian mark
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.first), c.second) << c.first;
}

TEST(NameCharacters, HideDefaultIgnorableCodePointsAndControlsAndNothingElse) {
  // Default_Ignorable_Code_Point as DerivedCoreProperties.txt publishes it (Unicode 15.1;
  // checked against Perl's Unicode 14.0 tables, which have the same ranges).
  const unsigned default_ignorable[][2] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},
      {0x17B4, 0x17B5},   {0x180B, 0x180D},   {0x180E, 0x180E},   {0x180F, 0x180F},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2065, 0x2065},
      {0x2066, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0000, 0xE0000}, {0xE0001, 0xE0001}, {0xE0002, 0xE001F}, {0xE0020, 0xE007F},
      {0xE0080, 0xE00FF}, {0xE0100, 0xE01EF}, {0xE01F0, 0xE0FFF},
  };
  // Controls, separators that break a line, and the annotation marks that hide text.
  const unsigned others[][2] = {
      {0x0000, 0x001F}, {0x007F, 0x009F}, {0x2028, 0x2029}, {0xFFF9, 0xFFFB}};
  // Bounds are inclusive, so a one-point range such as {0x00AD, 0x00AD} matches just that code
  // point.
  const auto listed = [](const auto& ranges, unsigned code_point) {
    for (const auto& range : ranges) {
      if (code_point >= range[0] && code_point <= range[1]) return true;
    }
    return false;
  };
  unsigned wrong = 0;
  // Every code point up to 0x10FFFF is tried, surrogates included; those are in neither table, so
  // is_hidden_character must call them not hidden.
  for (unsigned code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    const bool expected = listed(default_ignorable, code_point) || listed(others, code_point);
    // Because of the short-circuit, wrong grows only on a mismatch; every mismatch is counted but
    // just the first ten are reported, so one bad range cannot flood the output.
    if (is_hidden_character(code_point) != expected && ++wrong <= 10) {
      ADD_FAILURE() << std::hex << "U+" << code_point << (expected ? " shown" : " hidden");
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// The ellipsis U+2026 takes three bytes and the rest of room holds the end of the shown name, cut
// only between whole pieces. In room 10, abcdefghijklmnop keeps its last 7 bytes. For ab, byte 01,
// cdef in room 9 the shown form is 10 bytes; 6 are left, but 01cdef would split the escape, so
// only cdef stays. The 23-byte shown form of the dir/ case keeps 11 bytes in room 16, not 13, and
// a room under 3 gives nothing.
TEST(ShownName, ATitleTooLongKeepsItsEndBehindAnEllipsis) {
  const struct {
    std::string name;
    unsigned room;
    std::string shown;
  } cases[] = {
      {"", 10, ""},
      {"scan.raw", 8, "scan.raw"},  // just fits
      {"abcdefghijklmnop", 10, "\xE2\x80\xA6jklmnop"},
      // Never half a \xNN or half a character.
      {"ab\x01"
       "cdef",
       9,
       "\xE2\x80\xA6"
       "cdef"},
      {"\xC3\x9F\xC3\x9F\xC3\x9F\xC3\x9F", 7, "\xE2\x80\xA6\xC3\x9F\xC3\x9F"},
      {"dir/\xE2\x80\xAEwar.raw", 16, "\xE2\x80\xA6\\xAEwar.raw"},
      {"abc", 2, ""},  // no room even for the ellipsis
  };
  for (const auto& c : cases)
    EXPECT_EQ(title(c.name, c.room), c.shown) << c.name << " in " << c.room;
}

// A negative percent leaves the progress out, and one above 100 shows as 100%. In room 32,
// "QUARVEL - " (10 bytes) and " - 100%" (7) leave 15 for the name, so the 16-byte name becomes the
// ellipsis and its last 12 bytes, filling room exactly.
TEST(WindowTitle, NamesTheFileAndTheProgressOnlyWhereThereIsOne) {
  const struct {
    std::string name;
    int percent;
    unsigned room;
    std::string shown;
  } cases[] = {
      {"scan.raw", -1, 64, "QUARVEL - scan.raw"},
      {"scan.raw", 0, 64, "QUARVEL - scan.raw - 0%"},
      {"scan.raw", 42, 64, "QUARVEL - scan.raw - 42%"},
      {"scan.raw", 100, 64, "QUARVEL - scan.raw - 100%"},
      {"scan.raw", 250, 64, "QUARVEL - scan.raw - 100%"},
      // The name is shortened, never the progress; WTF-8's lone surrogate shows as bytes.
      {"abcdefghijklmnop", 100, 32,
       "QUARVEL - \xE2\x80\xA6"
       "efghijklmnop - 100%"},
      {"a\xED\xA0\x80"
       "b",
       -1, 64, "QUARVEL - a\\xED\\xA0\\x80b"},
  };
  for (const auto& c : cases) {
    std::string out(c.room + 16, '#');
    const unsigned length = window_title(c.name.data(), static_cast<unsigned>(c.name.size()),
                                         c.percent, &out[0], c.room);
    EXPECT_LE(length, c.room) << c.name;
    EXPECT_EQ(out.substr(0, length), c.shown) << c.name << " at " << c.percent;
  }
}

}  // namespace
