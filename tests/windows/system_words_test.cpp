// Windows' own sentences about a failure as the program's words after a colon.

#include "../../platform/windows/system_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string words_of(const std::u16string& message, unsigned room = 256) {
  std::string out(room + 8, '#');
  const unsigned count =
      system_words(message.data(), static_cast<unsigned>(message.size()), &out[0], room);
  EXPECT_LT(count, room);
  EXPECT_EQ(out[count], '\0');
  return out.substr(0, count);
}

TEST(SystemWords, ASentenceBecomesWordsAfterAColon) {
  const struct {
    std::u16string message;
    std::string words;
  } cases[] = {
      {u"The device is not ready.\r\n", "the device is not ready"},
      {u"Access is denied.\r\n", "access is denied"},
      // Abbreviations keep their capitals.
      {u"I/O device error.", "I/O device error"},
      {u"CRC error.", "CRC error"},
      // A message of two lines is one line; spaces do not pile up.
      {u"The process cannot access the file\r\nbecause it is being used.  \r\n",
       "the process cannot access the file because it is being used"},
      // Another language's letters in code page 437 where it has them, else '?'.
      {u"Zugriff verweigert f\u00fcr \u201eX\u201c.", "zugriff verweigert f\x81r ?X?"},
      {u"\u00c9chec.",
       "\x90"
       "chec"},
      {u"", ""},
      {u" .\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(words_of(c.message), c.words);
}

TEST(SystemWords, ALongMessageIsCutToTheRoom) {
  EXPECT_EQ(words_of(u"The device is not ready.", 11), "the device");
  EXPECT_EQ(words_of(u"Anything", 1), "");
}

}  // namespace
