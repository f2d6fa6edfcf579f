/*
 * Checks base64_encode against byte strings of each length from zero to six, plus raw bytes that
 * exercise the '+', '/' and padding characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../platform/web/base64.h"

namespace {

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
  // Streaming c.bytes names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(base64_encode(c.bytes), c.text) << c.bytes;
}

}  // namespace
