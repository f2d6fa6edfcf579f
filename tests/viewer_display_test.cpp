/*
 * Checks viewer_run end to end against the platform doubles. The doubles supply files, keys,
 * screen modes and a text console, and record what the viewer did. A raw file is read as byte
 * pairs: the second byte of each pair becomes the next pixel, wrapping to the top left after
 * display_pixel_count pixels. Each test calls doubles::reset, sets up files and timed callbacks
 * such as at_idle and at_escape_test, and runs the viewer. It then inspects the framebuffer, the
 * counters, the screen mode and the text rows, and the exit code separates success, failure and a
 * run ended by Ctrl+Break.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/display.h"
#include "../platform/doubles/doubles.h"
#include "../viewer/viewer.h"

namespace {

// Bytes whose pairs are easy to tell apart: the first byte of a pair is never shown, so
// it is made different from every colour byte.
std::vector<unsigned char> pairs_data(unsigned pairs) {
  // For example, n = 0 gives 0xAA, 1, and n = 300 gives 0x86, 54 once each value is truncated to a
  // byte.
  std::vector<unsigned char> bytes;
  for (unsigned n = 0; n < pairs; ++n) {
    bytes.push_back(static_cast<unsigned char>(0xAA ^ n));
    bytes.push_back(static_cast<unsigned char>(n * 7 + n / 256 + 1));
  }
  return bytes;
}

// What the screen must show once every pair of bytes is drawn.
std::vector<unsigned char> expected_picture(const std::vector<unsigned char>& bytes) {
  // Pixels that no pair reached stay 0. A later pair overwrites an earlier one at the same place,
  // as happens when drawing wraps. A trailing odd byte is ignored, because n + 1 must lie inside
  // the data.
  std::vector<unsigned char> picture(display_pixel_count, 0);
  for (size_t n = 0; n + 1 < bytes.size(); n += 2)
    picture[(n / 2) % display_pixel_count] = bytes[n + 1];
  return picture;
}

// Copies the framebuffer so it can be compared whole with expected_picture.
std::vector<unsigned char> shown_picture() {
  const unsigned char* framebuffer = doubles::framebuffer();
  return std::vector<unsigned char>(framebuffer, framebuffer + display_pixel_count);
}

// The command line is a single argument, the file name.
int show(const char* name) {
  const char* const arguments[] = {name};
  return viewer_run(1, arguments);
}

// lend sets how many bytes the file gives out per read. Pairs are therefore split between reads in
// every way, from one byte at a time to one read larger than the file, and the picture must come
// out the same each time. Rows are 320 pixels, so pixel 320 is pair 320, whose second byte is
// bytes[641].
TEST(RawDisplay, PutsEachPairsSecondByteAtItsPlaceWhateverTheReadSizes) {
  const std::vector<unsigned char> bytes = pairs_data(700);
  for (unsigned lend : {1u, 2u, 3u, 7u, 640u, 4096u}) {
    doubles::reset();
    doubles::add_file("IMAGE.RAW", bytes, lend);
    doubles::at_idle(1, doubles::press_key);
    EXPECT_EQ(show("IMAGE.RAW"), exit_ok);
    EXPECT_EQ(doubles::pixels_stored(), 700u) << "lend " << lend;
    EXPECT_EQ(shown_picture(), expected_picture(bytes)) << "lend " << lend;
    EXPECT_EQ(doubles::framebuffer()[0], bytes[1]);
    EXPECT_EQ(doubles::framebuffer()[1], bytes[3]);
    EXPECT_EQ(doubles::framebuffer()[320], bytes[641]);  // row 1, column 0
  }
}

// With 64000 pixels, as these indices assume, pairs 0, 64000 and 128000 all land on pixel 0, and
// the last one wins. Pixel 5 gets pair 64005, because pair 128005 does not exist. The key pressed
// before the run is already waiting when drawing ends.
TEST(RawDisplay, GoesOnFromTheTopLeftAfterAScreenful) {
  const std::vector<unsigned char> bytes = pairs_data(display_pixel_count * 2 + 5);
  doubles::reset();
  doubles::add_file("LONG.RAW", bytes, 1000);
  doubles::press_key();
  EXPECT_EQ(show("LONG.RAW"), exit_ok);
  EXPECT_EQ(doubles::pixels_stored(), display_pixel_count * 2 + 5);
  EXPECT_EQ(doubles::framebuffer()[0], bytes[2 * 128000 + 1]);
  EXPECT_EQ(doubles::framebuffer()[5], bytes[2 * 64005 + 1]);
  EXPECT_EQ(shown_picture(), expected_picture(bytes));
}

// A single byte or a last odd byte is not drawn, so 5 bytes give 2 pixels. Exactly one idle, the
// one that presses the key, shows the picture is held until a key; after that the viewer is back
// in text mode.
TEST(RawDisplay, DrawsOnlyWholePairs) {
  struct SizeCase {
    std::vector<unsigned char> bytes;
    unsigned pixels;
  };
  const SizeCase cases[] = {
      {{}, 0}, {{9}, 0}, {{9, 4}, 1}, {{9, 4, 9}, 1}, {{9, 4, 9, 5, 200}, 2},
  };
  for (const SizeCase& c : cases) {
    doubles::reset();
    doubles::add_file("SMALL.RAW", c.bytes, 1);
    doubles::at_idle(1, doubles::press_key);
    EXPECT_EQ(show("SMALL.RAW"), exit_ok);
    EXPECT_EQ(doubles::pixels_stored(), c.pixels) << c.bytes.size() << " bytes";
    EXPECT_EQ(shown_picture(), expected_picture(c.bytes)) << c.bytes.size() << " bytes";
    EXPECT_EQ(doubles::idles(), 1u) << "the picture holds until a key";
    EXPECT_EQ(doubles::mode(), doubles::Mode::text);
  }
}

// Every pair read before the failure is still drawn and held. The key is pressed on the second
// idle, where graphics is checked to still be on, and it is still waiting after the run. Only then
// does the read error appear on row 0, with the cursor on row 1. The last case fails after more
// than a screenful.
TEST(RawDisplay, AReadThatFailsKeepsThePictureHoldsItAndThenSaysSo) {
  struct FailCase {
    unsigned pairs;
    unsigned lend;
  };
  const FailCase cases[] = {
      {0, 4096}, {1, 1}, {700, 3}, {700, 4096}, {display_pixel_count + 9, 1000}};
  for (const FailCase& c : cases) {
    const std::vector<unsigned char> bytes = pairs_data(c.pairs);
    doubles::reset();
    doubles::add_failing_file("DISK.RAW", bytes, c.lend);
    doubles::at_idle(2, [] {
      EXPECT_EQ(doubles::mode(), doubles::Mode::graphics) << "held as usual";
      doubles::press_key();
    });
    EXPECT_EQ(show("DISK.RAW"), exit_failure) << c.pairs << " pairs";
    EXPECT_EQ(doubles::pixels_stored(), c.pairs);
    EXPECT_EQ(shown_picture(), expected_picture(bytes));
    EXPECT_EQ(doubles::idles(), 2u);
    EXPECT_EQ(doubles::row_text(0), "QUARVEL: cannot read DISK.RAW: input/output error");
    EXPECT_EQ(doubles::cursor_row(), 1u);
    EXPECT_EQ(doubles::keystrokes_waiting(), 1u) << "the key that ended the hold stays";
  }
}

// With reads of two bytes, Esc at the fifth test ends drawing before the failing read is reached,
// so no message appears. A break at the same point is answered only after the read failure has
// been reported, with ^C on the next row.
TEST(RawDisplay, AReadFailureAfterEscOrWithCtrlBreak) {
  // Esc ends the drawing before the failing read: nothing failed that the user asked for.
  doubles::reset();
  doubles::add_failing_file("DISK.RAW", pairs_data(100), 2);
  doubles::at_escape_test(5, doubles::press_escape);
  EXPECT_EQ(show("DISK.RAW"), exit_ok);
  EXPECT_EQ(doubles::row_text(0), "");
  // A Ctrl+Break noted meanwhile is answered after the report, as after any line.
  doubles::reset();
  doubles::add_failing_file("DISK.RAW", pairs_data(100), 2);
  doubles::at_escape_test(5, doubles::press_break);
  EXPECT_EQ(show("DISK.RAW"), exit_break);
  EXPECT_EQ(doubles::row_text(0), "QUARVEL: cannot read DISK.RAW: input/output error");
  EXPECT_EQ(doubles::row_text(1), "^C");
}

// The run starts in 40 columns with attribute 0x1E. It switches to graphics once and back once,
// flushes the picture once, and ends in 80-column text, cleared in the start-up attribute.
TEST(RawDisplay, SwitchesModesInOrderAndFlushesTheLastPicture) {
  doubles::reset(40, 0x1E);
  doubles::add_file("A.RAW", pairs_data(3));
  doubles::press_key();
  EXPECT_EQ(show("A.RAW"), exit_ok);
  EXPECT_EQ(doubles::graphics_switches(), 1u);
  EXPECT_EQ(doubles::text_switches(), 1u);
  EXPECT_EQ(doubles::flushes(), 1u);
  EXPECT_EQ(doubles::columns(), 80u) << "back in 80x25 text";
  EXPECT_EQ(doubles::cell(0, 0).attribute, 0x1E) << "cleared in the start-up colour";
  EXPECT_EQ(doubles::row_text(0), "");
}

// Esc is tested after each pixel, so Esc at the fifth test leaves exactly five pixels. The Esc
// keystroke is left in the buffer, and because a key is waiting, the hold ends without any idle.
TEST(RawDisplay, EscStopsAfterTheCurrentPixelAndStaysWaiting) {
  doubles::reset();
  doubles::add_file("A.RAW", pairs_data(1000), 2);
  doubles::at_escape_test(5, doubles::press_escape);
  EXPECT_EQ(show("A.RAW"), exit_ok);
  EXPECT_EQ(doubles::pixels_stored(), 5u);
  EXPECT_EQ(doubles::idles(), 0u) << "Esc is a waiting keystroke, so there is no wait";
  EXPECT_EQ(doubles::keystrokes_waiting(), 1u) << "the Esc keystroke is not taken";
  EXPECT_EQ(doubles::mode(), doubles::Mode::text);
}

// bytes_lent may go past the drawn bytes by at most one read. For example, with lend 3 and Esc at
// test 8, no more than 2 * 8 + 3 = 19 bytes are lent.
TEST(RawDisplay, EscIsTestedAfterEveryPixelWhateverTheFileLends) {
  // Lent 1 byte at a time every pair is split, and lent 3 every other one is: the test
  // after a split pair is then the only one there is, or every other one.
  for (unsigned lend : {1u, 3u}) {
    for (unsigned escape_at : {1u, 2u, 3u, 8u}) {
      doubles::reset();
      doubles::add_file("A.RAW", pairs_data(100), lend);
      doubles::at_escape_test(escape_at, doubles::press_escape);
      EXPECT_EQ(show("A.RAW"), exit_ok);
      EXPECT_EQ(doubles::pixels_stored(), escape_at)
          << "lend " << lend << ", Esc at test " << escape_at;
      EXPECT_EQ(doubles::escape_tests(), escape_at) << "lend " << lend;
      EXPECT_LE(doubles::bytes_lent(), 2 * escape_at + lend) << "read on after Esc";
      EXPECT_EQ(doubles::idles(), 0u) << "the Esc keystroke ends the hold";
    }
  }
}

// The press and the release both happen inside the second test's callback, so the viewer must
// catch a key that is no longer down. It stops before one screenful of the three is drawn.
TEST(RawDisplay, EscHeldDownStopsAtTheNextTest) {
  doubles::reset();
  doubles::add_file("A.RAW", pairs_data(display_pixel_count * 3), 64000);
  doubles::at_escape_test(2, [] {
    doubles::press_escape();
    doubles::release_escape();
  });
  EXPECT_EQ(show("A.RAW"), exit_ok);
  EXPECT_LT(doubles::pixels_stored(), display_pixel_count) << "a tap is never missed";
  EXPECT_GT(doubles::pixels_stored(), 0u);
}

// Keys other than Esc do not stop drawing, so all 300 pixels are stored. Both keys are still
// waiting afterwards, and they end the hold at once.
TEST(RawDisplay, OtherKeysNeitherStopTheDrawingNorAreTaken) {
  doubles::reset();
  doubles::add_file("A.RAW", pairs_data(300), 2);
  doubles::at_escape_test(3, doubles::press_key);
  doubles::at_escape_test(4, doubles::press_key);
  EXPECT_EQ(show("A.RAW"), exit_ok);
  EXPECT_EQ(doubles::pixels_stored(), 300u);
  EXPECT_EQ(doubles::idles(), 0u) << "the waiting key ends the hold at once";
  EXPECT_EQ(doubles::keystrokes_waiting(), 2u);
}

// The key pressed at the fourth idle ends the hold. Until then the mode stays graphics, and the
// key is not consumed.
TEST(RawDisplay, HoldsThePictureUntilAKeystrokeWaits) {
  doubles::reset();
  doubles::add_file("A.RAW", pairs_data(3));
  doubles::at_idle(4, [] {
    EXPECT_EQ(doubles::mode(), doubles::Mode::graphics);
    doubles::press_key();
  });
  EXPECT_EQ(show("A.RAW"), exit_ok);
  EXPECT_EQ(doubles::idles(), 4u);
  EXPECT_EQ(doubles::keystrokes_waiting(), 1u);
}

// A break noted during drawing still lets all 100 pixels be drawn. The run then ends in text mode
// with ^C on row 0, the cursor at the start of row 1, and exit_break. The key pressed before the
// run is cleared from the buffer.
TEST(RawDisplay, CtrlBreakDoesNotStopTheDrawingButEndsTheRunWith255) {
  doubles::reset();
  doubles::add_file("A.RAW", pairs_data(100), 2);
  doubles::press_key();
  doubles::at_escape_test(10, doubles::press_break);
  EXPECT_EQ(show("A.RAW"), exit_break);
  EXPECT_EQ(doubles::pixels_stored(), 100u);
  EXPECT_EQ(doubles::mode(), doubles::Mode::text);
  EXPECT_EQ(doubles::row_text(0), "^C");
  EXPECT_EQ(doubles::cursor_row(), 1u);
  EXPECT_EQ(doubles::cursor_column(), 0u);
  EXPECT_EQ(doubles::keystrokes_waiting(), 0u) << "the keyboard buffer is emptied";
}

// Each FileOpenResult has its own reason text after "cannot open BAD: ". No switch to graphics is
// made for any of them.
TEST(RawDisplay, AFileThatCannotBeOpenedIsReportedWithoutGraphics) {
  struct FailureCase {
    FileOpenResult why;
    const char* reason;
  };
  const FailureCase cases[] = {
      {file_not_found, "no such file or directory"},
      {file_is_directory, "it is a directory"},
      {file_access_denied, "permission denied"},
      {file_name_too_long, "the name is too long"},
      {file_open_failed, "the system could not open it"},
  };
  for (const FailureCase& c : cases) {
    doubles::reset();
    doubles::add_unopenable("BAD", c.why);
    EXPECT_EQ(show("BAD"), exit_failure);
    EXPECT_EQ(doubles::row_text(0), std::string("QUARVEL: cannot open BAD: ") + c.reason);
    EXPECT_EQ(doubles::cursor_row(), 1u);
    EXPECT_EQ(doubles::graphics_switches(), 0u);
  }
}

// Words given through say_failure_words replace the viewer's reason, both for an open failure
// (here file_open_failed) and for a read failure.
TEST(RawDisplay, TheSystemsOwnWordsForAFailureTakeThePlaceOfTheViewersGeneralOnes) {
  doubles::reset();
  doubles::add_unopenable("A.RAW/", file_open_failed);
  doubles::say_failure_words("not a directory");
  EXPECT_EQ(show("A.RAW/"), exit_failure);
  EXPECT_EQ(doubles::row_text(0), "QUARVEL: cannot open A.RAW/: not a directory");
  doubles::reset();
  doubles::add_failing_file("DISK.RAW", pairs_data(10), 2);
  doubles::press_key();
  doubles::say_failure_words("stale file handle");
  EXPECT_EQ(show("DISK.RAW"), exit_failure);
  EXPECT_EQ(doubles::row_text(0), "QUARVEL: cannot read DISK.RAW: stale file handle");
}

// The tab, Esc and DEL bytes in the name must pass through the console's name writer exactly once,
// as one whole string.
TEST(RawDisplay, AMissingFileIsNamedWholeThroughTheConsolesNameWriter) {
  // The console shows a name as its system spells names, controls as \xNN; so no byte of a
  // name may reach it as the program's own text.
  doubles::reset();
  const std::string name = "a\tb\x1b[2Jc\x7f.raw";
  EXPECT_EQ(show(name.c_str()), exit_failure);
  EXPECT_EQ(doubles::names_written(), std::vector<std::string>{name});
  EXPECT_EQ(doubles::row_text(0), "QUARVEL: cannot open " + name + ": no such file or directory");
}

// A pending break while the open is interrupted, or while graphics is refused, leaves only ^C on
// row 0 and no failure line. The keyboard buffer is emptied as well.
TEST(RawDisplay, ABreakThatCutsTheWaitForTheFileOrTheScreenShortIsTheOnlyAnswer) {
  for (bool opened : {false, true}) {
    doubles::reset();
    if (opened) {
      doubles::add_file("A.RAW", pairs_data(3));
      doubles::refuse_graphics();
    } else {
      doubles::add_unopenable("A.RAW", file_open_interrupted);
    }
    doubles::press_break();
    EXPECT_EQ(show("A.RAW"), exit_break);
    EXPECT_EQ(doubles::row_text(0), "^C") << "no line about a failure the break caused";
    EXPECT_EQ(doubles::row_text(1), "");
    EXPECT_EQ(doubles::cursor_row(), 1u);
    EXPECT_EQ(doubles::keystrokes_waiting(), 0u);
  }
}

// Refused graphics with no break pending counts as a failure with its own message, and no pixel is
// stored.
TEST(RawDisplay, NowhereToShowThePictureIsAFailure) {
  doubles::reset();
  doubles::add_file("A.RAW", pairs_data(3));
  doubles::refuse_graphics();
  EXPECT_EQ(show("A.RAW"), exit_failure);
  EXPECT_EQ(doubles::row_text(0),
            "QUARVEL: nowhere to show the picture: no graphical display and no terminal");
  EXPECT_EQ(doubles::pixels_stored(), 0u);
}

}  // namespace
