/*
 * Checks split_arguments, which counts the arguments in a command tail and returns the first one
 * as a pointer and length into that tail.
 */
#include <gtest/gtest.h>

#include <string>

#include "../viewer/arguments.h"

namespace {

struct SplitCase {
  const char* tail;
  unsigned count;
  const char* first;
};

// Any byte up to 0x20, including tab, CR and other control codes, separates arguments. DEL and
// bytes above 0x7F belong to a name. Quotes are not special, so "\"MY FILE.RAW\"" splits in two.
TEST(SplitArguments, FollowsTheRunRule) {
  const SplitCase cases[] = {
      {"", 0, ""},
      {"   ", 0, ""},
      {" IMAGE.RAW", 1, "IMAGE.RAW"},
      {"   IMAGE.RAW   ", 1, "IMAGE.RAW"},
      {"IMAGE.RAW\r", 1, "IMAGE.RAW"},
      {"A.RAW B.RAW", 2, "A.RAW"},
      {"A.RAW\tB.RAW", 2, "A.RAW"},
      {"\x01"
       "A.RAW\x1f"
       "B\x7f",
       2, "A.RAW"},  // control codes separate; DEL is above 20h
      {"\"MY FILE.RAW\"", 2, "\"MY"},
      {"C:\\DATA\\X.RAW", 1, "C:\\DATA\\X.RAW"},
      {"\xE1\xFF", 1, "\xE1\xFF"},
  };
  for (const SplitCase& c : cases) {
    Argument first;
    const std::string tail = c.tail;
    EXPECT_EQ(split_arguments(tail.data(), static_cast<unsigned>(tail.size()), &first), c.count)
        << "tail: " << tail;
    EXPECT_EQ(std::string(first.text, first.length), c.first) << "tail: " << tail;
  }
}

// Only the first three bytes are examined, so the space and TWO beyond them are ignored.
TEST(SplitArguments, StopsAtTheGivenLength) {
  const char tail[] = "ONE TWO";
  Argument first;
  EXPECT_EQ(split_arguments(tail, 3, &first), 1u);
  EXPECT_EQ(std::string(first.text, first.length), "ONE");
}

}  // namespace
