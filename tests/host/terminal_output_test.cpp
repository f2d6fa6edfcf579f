/*
 * Checks the host terminal's colour helpers and the Emitter that turns cells into escape-sequence
 * output. The Emitter keeps the cursor position and the last foreground and background it sent.
 * emitter_forget sets these back to unknown for a given terminal width. emit_cell, emit_space_cell
 * and emit_clear write into a buffer of emitter_most_bytes and return the length, leaving out
 * whatever is already in effect.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../platform/host/terminal/terminal_colours.h"
#include "../../platform/host/terminal/terminal_emitter.h"

namespace {

// Every expected index is 16 or above, so the lowest sixteen colour numbers are never picked; even
// near-black {1, 2, 3} maps to 16.
TEST(TerminalColours, NearestOf256FromCubeAndGreysOnly) {
  const struct {
    unsigned char rgb[3];
    unsigned expected;
  } cases[] = {
      {{0, 0, 0}, 16},      {{255, 255, 255}, 231}, {{128, 128, 128}, 244}, {{255, 0, 0}, 196},
      {{0, 170, 0}, 34},    {{85, 85, 255}, 63},    {{170, 85, 0}, 130},    {{100, 100, 100}, 241},
      {{95, 135, 175}, 67}, {{1, 2, 3}, 16},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(terminal_nearest_of_256(test.rgb), test.expected)
        << int(test.rgb[0]) << "," << int(test.rgb[1]) << "," << int(test.rgb[2]);
  }
}

// The channels pack from the high byte to the low: red, green, blue. So 0x12, 0xAB, 0xFE becomes
// 0x12ABFE, with the flag bit set above it.
TEST(TerminalColours, RgbCodeKeepsEveryChannel) {
  const unsigned char rgb[3] = {0x12, 0xAB, 0xFE};
  EXPECT_EQ(terminal_rgb_code(rgb), terminal_rgb_flag | 0x12ABFEu);
}

// Steps must run in table order, because each expected output depends on what the emitter was left
// knowing. Cursor moves are sent 1-based as row;column, so column 10, row 3 becomes \x1b[4;11H.
struct Step {
  const char* what;
  enum { cell, space, clear } kind;
  unsigned column, row, foreground, background;
  const char* expected;
};

// A value carrying terminal_rgb_flag is sent as 38;2 or 48;2 with three channels. A value without
// it is sent as a 38;5 or 48;5 colour number, as the expected bytes show.
const unsigned red = terminal_rgb_flag | 0xFF0000;
const unsigned blue = terminal_rgb_flag | 0x0000AA;

// One run through an 80-column terminal, each step against what the emitter knows
// from the steps before it.
const Step steps[] = {
    {"first cell: cursor and both colours", Step::cell, 0, 0, red, blue,
     "\x1b[1;1H\x1b[38;2;255;0;0;48;2;0;0;170m\xe2\x96\x80"},
    {"next cell, same colours: the block alone", Step::cell, 1, 0, red, blue, "\xe2\x96\x80"},
    {"a colour number as foreground only", Step::cell, 2, 0, 196, blue,
     "\x1b[38;5;196m\xe2\x96\x80"},
    {"a gap: the cursor moves", Step::cell, 10, 3, 196, blue, "\x1b[4;11H\xe2\x96\x80"},
    {"background only", Step::cell, 11, 3, 196, 16, "\x1b[48;5;16m\xe2\x96\x80"},
    {"the last column", Step::cell, 79, 3, 196, 16, "\x1b[4;80H\xe2\x96\x80"},
    {"after the last column the cursor is not known", Step::cell, 0, 4, 196, 16,
     "\x1b[5;1H\xe2\x96\x80"},
    {"clear in the same background", Step::clear, 0, 0, 0, 16, "\x1b[2J"},
    {"a space in a background colour", Step::space, 5, 6, 0, 17, "\x1b[7;6H\x1b[48;5;17m "},
    {"the next space, same colour: the space alone", Step::space, 6, 6, 0, 17, " "},
    {"clear in another background", Step::clear, 0, 0, 0, red, "\x1b[48;2;255;0;0m\x1b[2J"},
};

// One emitter carries its state across all steps.
TEST(TerminalEmitter, SendsOnlyWhatChanges) {
  Emitter emitter;
  emitter_forget(&emitter, 80);
  for (const Step& step : steps) {
    char out[emitter_most_bytes];
    unsigned length = 0;
    if (step.kind == Step::cell) {
      length = emit_cell(&emitter, step.column, step.row, step.foreground, step.background, out);
    } else if (step.kind == Step::space) {
      length = emit_space_cell(&emitter, step.column, step.row, step.background, out);
    } else {
      length = emit_clear(&emitter, step.background, out);
    }
    EXPECT_EQ(std::string(out, length), step.expected) << step.what;
  }
}

// After the second emitter_forget, a cell right next to the first still gets a cursor move and
// both colours, since nothing sent earlier is assumed to hold.
TEST(TerminalEmitter, AfterForgettingEverythingIsSentAgain) {
  Emitter emitter;
  emitter_forget(&emitter, 80);
  char out[emitter_most_bytes];
  emit_cell(&emitter, 0, 0, 16, 17, out);
  emitter_forget(&emitter, 80);
  EXPECT_EQ(std::string(out, emit_cell(&emitter, 1, 0, 16, 17, out)),
            "\x1b[1;2H\x1b[38;5;16;48;5;17m\xe2\x96\x80");
}

// Column 319 and row 99 are sent as the three-digit 320 and 100. White as an rgb code puts 255 in
// all six channel fields, so this cell gives the widest output checked against the buffer bound.
TEST(TerminalEmitter, TheLongestCellFitsItsBound) {
  Emitter emitter;
  emitter_forget(&emitter, 400);
  const unsigned char white[3] = {255, 255, 255};
  char out[emitter_most_bytes];
  const unsigned code = terminal_rgb_code(white);
  EXPECT_LE(emit_cell(&emitter, 319, 99, code, code, out), emitter_most_bytes);
}

}  // namespace
