/*
 * Checks two functions of the environment, each against a table of cases: terminal_capabilities
 * turns TERM, COLORTERM, TMUX, STY and whether the locale is UTF-8 into a colour depth, a kind of
 * cell and a multiplexer, and terminal_fallback_size turns COLUMNS and LINES into a size. Each
 * case runs under a trace naming its inputs, so a failure says which environment it came from.
 */
#include "../../platform/host/terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace {

// Read from the cases: only COLORTERM truecolor or 24bit gives truecolour, and the locale chooses
// half blocks or spaces without touching the colours. TERM exactly dumb wins over COLORTERM, while
// dumb-ish does not. A non-empty TMUX means tmux even when TERM names screen; otherwise a
// non-empty STY or a TERM such as screen or screen.xterm-256color means GNU screen, which caps
// colours at 256, as STY inside tmux does too. Empty TMUX and STY count as unset.
TEST(TerminalCapabilities, FollowTermColortermTheLocaleAndTheMultiplexer) {
  const struct {
    TerminalEnvironment environment;
    TerminalCapabilities expected;
  } cases[] = {
      // TERM, COLORTERM, TMUX, STY, UTF-8 locale
      {{"xterm-256color", "truecolor", nullptr, nullptr, true},
       {terminal_truecolour, terminal_half_blocks, terminal_no_multiplexer}},
      {{"xterm-256color", "24bit", nullptr, nullptr, true},
       {terminal_truecolour, terminal_half_blocks, terminal_no_multiplexer}},
      {{"xterm", nullptr, nullptr, nullptr, true},
       {terminal_256_colours, terminal_half_blocks, terminal_no_multiplexer}},
      {{"xterm", "yes", nullptr, nullptr, true},
       {terminal_256_colours, terminal_half_blocks, terminal_no_multiplexer}},
      {{"xterm", "", nullptr, nullptr, true},
       {terminal_256_colours, terminal_half_blocks, terminal_no_multiplexer}},
      {{nullptr, nullptr, nullptr, nullptr, true},
       {terminal_256_colours, terminal_half_blocks, terminal_no_multiplexer}},
      // A locale that is not UTF-8 has no half block: spaces, in whatever colours.
      {{"xterm", "truecolor", nullptr, nullptr, false},
       {terminal_truecolour, terminal_spaces, terminal_no_multiplexer}},
      {{"linux", nullptr, nullptr, nullptr, false},
       {terminal_256_colours, terminal_spaces, terminal_no_multiplexer}},
      // A dumb terminal cannot show a picture, whatever else it claims.
      {{"dumb", "truecolor", nullptr, nullptr, true},
       {terminal_dumb, terminal_half_blocks, terminal_no_multiplexer}},
      {{"dumb-ish", nullptr, nullptr, nullptr, true},
       {terminal_256_colours, terminal_half_blocks, terminal_no_multiplexer}},
      // tmux names itself; GNU screen by STY, or by TERM outside tmux.
      {{"tmux-256color", "truecolor", "/tmp/tmux-0/default,1,0", nullptr, true},
       {terminal_truecolour, terminal_half_blocks, terminal_in_tmux}},
      {{"screen", nullptr, "/tmp/tmux-0/default,1,0", nullptr, true},
       {terminal_256_colours, terminal_half_blocks, terminal_in_tmux}},
      {{"screen", "truecolor", "/tmp/tmux-0/default,1,0", nullptr, true},
       {terminal_truecolour, terminal_half_blocks, terminal_in_tmux}},
      {{"xterm", nullptr, nullptr, "1234.pts-0.host", true},
       {terminal_256_colours, terminal_half_blocks, terminal_in_gnu_screen}},
      // GNU screen passes COLORTERM on but shows no 24-bit colour: its 256 colours.
      {{"screen.xterm-256color", "truecolor", nullptr, nullptr, true},
       {terminal_256_colours, terminal_half_blocks, terminal_in_gnu_screen}},
      {{"screen", "24bit", "", nullptr, true},
       {terminal_256_colours, terminal_half_blocks, terminal_in_gnu_screen}},
      {{"xterm-256color", "truecolor", nullptr, "1234.pts-0.host", true},
       {terminal_256_colours, terminal_half_blocks, terminal_in_gnu_screen}},
      // tmux inside GNU screen, or screen inside tmux: screen is on the way either way.
      {{"tmux-256color", "truecolor", "/tmp/tmux-0/default,1,0", "1234.pts-0.host", true},
       {terminal_256_colours, terminal_half_blocks, terminal_in_tmux}},
      // A dumb terminal stays dumb in screen too.
      {{"dumb", "truecolor", nullptr, "1234.pts-0.host", true},
       {terminal_dumb, terminal_half_blocks, terminal_in_gnu_screen}},
      {{"xterm", nullptr, "", "", true},
       {terminal_256_colours, terminal_half_blocks, terminal_no_multiplexer}},
  };
  for (const auto& c : cases) {
    const TerminalEnvironment& e = c.environment;
    const TerminalCapabilities got = terminal_capabilities(e);
    // Prints (unset) for a null pointer, so the trace tells an unset variable from an empty one.
    const auto shown = [](const char* value) { return value != nullptr ? value : "(unset)"; };
    SCOPED_TRACE(testing::Message()
                 << "TERM=" << shown(e.term) << " COLORTERM=" << shown(e.colorterm)
                 << " TMUX=" << shown(e.tmux) << " STY=" << shown(e.sty) << " utf8=" << e.utf8);
    EXPECT_EQ(got.colours, c.expected.colours);
    EXPECT_EQ(got.cells, c.expected.cells);
    EXPECT_EQ(got.multiplexer, c.expected.multiplexer);
  }
}

// Each dimension is taken from its own variable only when that is plain decimal digits from 1 to
// 9999; empty, zero, a sign, a blank, trailing text, 10000 or a number too big for any integer
// falls back, columns to 80 and rows to 24, without affecting the other.
TEST(TerminalCapabilities, ASizeOfNoneTakesColumnsAndLinesElse80x24) {
  const struct {
    const char* columns;
    const char* lines;
    unsigned expected_columns;
    unsigned expected_rows;
  } cases[] = {
      {"100", "30", 100, 30},
      {nullptr, nullptr, 80, 24},
      {"", "", 80, 24},
      {"132", nullptr, 132, 24},
      {nullptr, "50", 80, 50},
      {"1", "1", 1, 1},
      {"9999", "9999", 9999, 9999},
      {"10000", "99999999999999999999", 80, 24},
      {"0", "0", 80, 24},
      {"-5", "+30", 80, 24},
      {"80x", " 24", 80, 24},
      {"abc", "2.5", 80, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "COLUMNS=" << (c.columns ? c.columns : "(unset)")
                                    << " LINES=" << (c.lines ? c.lines : "(unset)"));
    // Both start at 0, so a call that leaves either unset shows as 0 rather than passing by
    // chance.
    unsigned columns = 0, rows = 0;
    terminal_fallback_size(c.columns, c.lines, &columns, &rows);
    EXPECT_EQ(columns, c.expected_columns);
    EXPECT_EQ(rows, c.expected_rows);
  }
}

}  // namespace
