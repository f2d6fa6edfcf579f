#include "../../platform/host/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* what;
  // Bytes read together; the wait for a sequence's rest is over after each piece.
  std::vector<std::string> pieces;
  unsigned escapes;
  unsigned keystrokes;
  unsigned breaks;
};

KeyEvents decode(const Case& test) {
  TerminalInput input;
  terminal_input_reset(&input);
  KeyEvents events = {0, 0, 0};
  for (const std::string& piece : test.pieces) {
    terminal_input_take(&input, reinterpret_cast<const unsigned char*>(piece.data()),
                        static_cast<unsigned>(piece.size()), &events);
    terminal_input_time_up(&input, &events);
  }
  return events;
}

const Case cases[] = {
    {"letters", {"abc"}, 0, 3, 0},
    {"a UTF-8 character counts once", {"\xC3\xA4"}, 0, 1, 0},
    {"Ctrl+C is a break", {"\x03"}, 0, 0, 1},
    {"lone Esc once the wait is over", {"\x1b"}, 1, 0, 0},
    {"Esc Esc", {"\x1b\x1b"}, 2, 0, 0},
    {"Esc then Ctrl+C together", {"\x1b\x03"}, 1, 0, 1},
    {"Alt+a",
     {"\x1b"
      "a"},
     0,
     1,
     0},
    {"Up", {"\x1b[A"}, 0, 1, 0},
    {"Up in application mode", {"\x1bOA"}, 0, 1, 0},
    {"F5", {"\x1b[15~"}, 0, 1, 0},
    {"Shift+F3", {"\x1b[1;2R"}, 0, 1, 0},
    {"focus in and out", {"\x1b[I\x1b[O"}, 0, 0, 0},
    {"SGR mouse press and release", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, 0, 0, 0},
    {"old mouse report", {"\x1b[M !!"}, 0, 0, 0},
    {"device attributes", {"\x1b[?62;22c"}, 0, 0, 0},
    {"cursor position report", {"\x1b[12;40R"}, 0, 0, 0},
    {"colour answer ended by BEL", {"\x1b]11;rgb:0000/0000/0000\x07"}, 0, 0, 0},
    {"DCS answer ended by ESC \\", {"\x1bP1$r0m\x1b\\"}, 0, 0, 0},
    {"pasted text's frame", {"\x1b[200~hi\x1b[201~"}, 0, 2, 0},
    // Esc read on its own is Esc, whatever comes later; read with a key, Alt and the key.
    {"Esc, then a key after the wait", {"\x1b", "x"}, 1, 1, 0},
    // Alt and a key that starts a string or a sequence: what follows is not swallowed.
    {"Alt+] then keys", {"\x1b]", "ab", "\x03"}, 0, 3, 1},
    {"Alt+Shift+P then Ctrl+C", {"\x1bP", "\x03"}, 0, 1, 1},
    {"Alt+Shift+X then a key", {"\x1bX", "q"}, 0, 2, 0},
    {"Alt+_ then a key", {"\x1b_", "q"}, 0, 2, 0},
    {"Alt+^ then a key", {"\x1b^", "q"}, 0, 2, 0},
    {"Alt+] and Ctrl+C read together", {"\x1b]\x03"}, 0, 1, 1},
    {"Alt+[ then M", {"\x1b[", "M", "abc"}, 0, 5, 0},
    {"Alt+[ M together, then keys", {"\x1b[M", "abc"}, 0, 5, 0},
    {"Alt+[ then Esc", {"\x1b[", "\x1b"}, 1, 1, 0},
    {"Alt+O", {"\x1bO"}, 0, 1, 0},
    {"Alt+] then Alt+x", {"\x1b]", "\x1bx"}, 0, 2, 0},
    {"unfinished sequence then Ctrl+C", {"\x1b[1;\x03"}, 0, 3, 1},
    {"a string too long to be typed is dropped", {"\x1b]" + std::string(200, 'a')}, 0, 0, 0},
};

TEST(TerminalInput, DecodesKeysAndDropsReports) {
  for (const Case& test : cases) {
    const KeyEvents events = decode(test);
    EXPECT_EQ(events.escapes, test.escapes) << test.what;
    EXPECT_EQ(events.keystrokes, test.keystrokes) << test.what;
    EXPECT_EQ(events.breaks, test.breaks) << test.what;
  }
}

TEST(TerminalInput, HoldsAnUnfinishedSequenceUntilTheCallerSaysTheTimeIsUp) {
  TerminalInput input;
  terminal_input_reset(&input);
  KeyEvents events = {0, 0, 0};
  const unsigned char escape = 0x1b;
  terminal_input_take(&input, &escape, 1, &events);
  EXPECT_TRUE(terminal_input_pending(&input));
  EXPECT_EQ(events.escapes, 0u);
  terminal_input_time_up(&input, &events);
  EXPECT_FALSE(terminal_input_pending(&input));
  EXPECT_EQ(events.escapes, 1u);
}

TEST(TerminalInput, ASequenceSplitAcrossReadsIsOneKey) {
  TerminalInput input;
  terminal_input_reset(&input);
  KeyEvents events = {0, 0, 0};
  for (const char* piece : {"\x1b", "[", "1", "5", "~"}) {
    terminal_input_take(&input, reinterpret_cast<const unsigned char*>(piece), 1, &events);
  }
  EXPECT_FALSE(terminal_input_pending(&input));
  EXPECT_EQ(events.keystrokes, 1u);
  EXPECT_EQ(events.escapes, 0u);
}

}  // namespace
