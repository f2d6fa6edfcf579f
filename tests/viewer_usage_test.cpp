/*
 * Checks the usage screen the viewer shows when it is not given exactly one file. It also checks
 * how viewer_run_command_tail splits a raw command tail before a file is picked. The doubles
 * record each screen cell's character and attribute, so rows are compared as both text and colour.
 */
#include <gtest/gtest.h>

#include <string>

#include "../platform/doubles/doubles.h"
#include "../viewer/viewer.h"

namespace {

// The final 0xE1 byte is checked as the stored cell character, so the banner must reach the screen
// byte for byte.
const std::string banner =
    "QUARVEL - raw data viewer for 320x200 VGA in 256 colours - version 0.8\xE1";
const std::string usage = "Usage QUARVEL IMAGE.RAW";

// The attribute is checked only over the text's length, not over the rest of the row.
void expect_row(unsigned row, const std::string& text, unsigned char attribute) {
  EXPECT_EQ(doubles::row_text(row), text) << "row " << row;
  for (unsigned column = 0; column < text.size(); ++column) {
    EXPECT_EQ(doubles::cell(column, row).attribute, attribute)
        << "row " << row << " column " << column;
  }
}

int run_tail(const std::string& tail) {
  return viewer_run_command_tail(tail.data(), static_cast<unsigned>(tail.size()));
}

// The usage line keeps the start-up background but switches to white text: 0x17 becomes 0x1F.
TEST(UsageScreen, ShowsBannerEmptyRowAndUsageInWhite) {
  doubles::reset(80, 0x17);  // grey on blue: the background must stay
  EXPECT_EQ(viewer_run(0, nullptr), exit_ok);
  expect_row(0, banner, 0x17);
  EXPECT_EQ(doubles::cell(banner.size() - 1, 0).character, 0xE1);
  EXPECT_EQ(doubles::cell(banner.size(), 0).character, ' ');
  EXPECT_EQ(doubles::row_text(1), "");
  expect_row(2, usage, 0x1F);
  EXPECT_EQ(doubles::cursor_column(), 0u);
  EXPECT_EQ(doubles::cursor_row(), 3u);
  EXPECT_EQ(doubles::graphics_switches(), 0u);
}

// 0x8E loses its blink bit 0x80 and gets a white foreground, giving 0x0F. A space in the last cell
// shows the whole screen was cleared first.
TEST(UsageScreen, ClearsTheScreenFirstAndDropsTheBlinkBit) {
  doubles::reset(80, 0x8E);  // blinking yellow on black
  EXPECT_EQ(viewer_run(0, nullptr), exit_ok);
  expect_row(0, banner, 0x8E);
  expect_row(2, usage, 0x0F);
  EXPECT_EQ(doubles::cell(79, 24).character, ' ');
}

// The banner is longer than 40 columns, so its remainder moves to row 1. The empty row and the
// usage line each move down one row.
TEST(UsageScreen, WrapsAtFortyColumns) {
  doubles::reset(40, 0x07);
  EXPECT_EQ(viewer_run(0, nullptr), exit_ok);
  expect_row(0, banner.substr(0, 40), 0x07);
  expect_row(1, banner.substr(40), 0x07);
  EXPECT_EQ(doubles::row_text(2), "");
  expect_row(3, usage, 0x0F);
  EXPECT_EQ(doubles::cursor_row(), 4u);
}

// Both zero and two arguments show the usage line, and A.RAW is never opened even though it
// exists.
TEST(UsageScreen, AnswersEveryCountButOne) {
  const char* const two[] = {"A.RAW", "B.RAW"};
  for (unsigned count : {0u, 2u}) {
    doubles::reset();
    doubles::add_file("A.RAW", {1, 2});
    EXPECT_EQ(viewer_run(count, two), exit_ok);
    EXPECT_EQ(doubles::row_text(2), usage) << count << " arguments";
    EXPECT_EQ(doubles::opened_name(), "") << "no file is opened for " << count << " arguments";
  }
}

// shows_file marks the tails that split into exactly one argument. Those tails open A.RAW and
// switch to graphics; the others show the usage line on row 2.
TEST(UsageScreen, CommandTailsSplitByTheProgramsRule) {
  struct TailCase {
    const char* tail;
    bool shows_file;
  };
  const TailCase cases[] = {
      {"", false},           {"   ", false},          {" A.RAW", true},
      {"\tA.RAW  \r", true}, {" A.RAW B.RAW", false}, {" A.RAW\tB.RAW", false},
      {" \"A RAW\"", false},
  };
  for (const TailCase& c : cases) {
    doubles::reset();
    doubles::add_file("A.RAW", {1, 2});
    doubles::press_key();
    EXPECT_EQ(run_tail(c.tail), exit_ok) << c.tail;
    EXPECT_EQ(doubles::graphics_switches(), c.shows_file ? 1u : 0u) << c.tail;
    EXPECT_EQ(doubles::row_text(2), c.shows_file ? "" : usage) << c.tail;
  }
}

// A 127-byte name must reach the file opener whole, without being cut short.
TEST(UsageScreen, KeepsTheFirstArgumentWhole) {
  const std::string long_name(127, 'N');
  doubles::reset();
  doubles::add_file(long_name, {1, 2});
  doubles::press_key();
  EXPECT_EQ(run_tail(" " + long_name), exit_ok);
  EXPECT_EQ(doubles::opened_name(), long_name);
}

// A break pending during the usage screen ends the run after the banner. ^C goes on row 1, the
// usage line is never written, and the keyboard buffer is emptied.
TEST(CtrlBreak, DuringTheUsageScreenEndsWithCaretCAnd255) {
  doubles::reset();
  doubles::press_break();
  EXPECT_EQ(viewer_run(0, nullptr), exit_break);
  EXPECT_EQ(doubles::row_text(0), banner);
  EXPECT_EQ(doubles::row_text(1), "^C");
  EXPECT_EQ(doubles::row_text(2), "");
  EXPECT_EQ(doubles::cursor_row(), 2u);
  EXPECT_EQ(doubles::keystrokes_waiting(), 0u);
}

}  // namespace
