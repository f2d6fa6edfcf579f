/*
 * Checks the host terminal's input decoder by feeding it bytes and comparing the four counts it
 * keeps in KeyEvents: Esc presses, other keystrokes, breaks and suspends. Each test starts from
 * terminal_input_reset and then passes bytes through terminal_input_take, which adds to the
 * counts. A sequence left unfinished is held, as terminal_input_pending shows, until
 * terminal_input_time_up settles it. The table-driven test covers plain keys, legacy sequences,
 * kitty and modifyOtherKeys sequences, and terminal reports that must count as nothing.
 */
#include "../../platform/host/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  // Streamed with every failing check, so a mismatch names its row.
  const char* what;
  // Bytes read together; the wait for a sequence's rest is over after each piece.
  std::vector<std::string> pieces;
  // Expected totals after every piece has been fed, compared field by field with the decoder's
  // KeyEvents.
  unsigned escapes;
  unsigned keystrokes;
  unsigned breaks;
  unsigned suspends;
};

// Calling terminal_input_time_up after each piece makes the wait run out between reads, so a piece
// that ends inside a sequence is settled before the next piece arrives. That is why {"\x1b", "x"}
// gives one Esc and one key rather than Alt+x.
KeyEvents decode(const Case& test) {
  TerminalInput input;
  terminal_input_reset(&input);
  KeyEvents events = {0, 0, 0, 0};
  for (const std::string& piece : test.pieces) {
    terminal_input_take(&input, reinterpret_cast<const unsigned char*>(piece.data()),
                        static_cast<unsigned>(piece.size()), &events);
    terminal_input_time_up(&input, &events);
  }
  return events;
}

// Each row lists the expected escapes, keystrokes, breaks and suspends, in that order. Reports
// such as focus changes, mouse events and colour answers count as nothing. A sequence cut short
// leaves each byte after the Esc as a key: "\x1b[1;\x03" gives Alt+[, 1 and ; as three keystrokes,
// then Ctrl+C as a break. Time running out after "\x1b[M" keeps "abc" from being read as a mouse
// report, so that row counts five keystrokes. A kitty modifier value is one more than a bit set.
// So 193 is 1+64+128, only Caps Lock and Num Lock, and stays a plain Esc. 69 is 1+4+64, Ctrl with
// Caps Lock, and stays a break. A :3 event counts for nothing. An overflowing key number with
// modifier 5 gives a keystroke, not a break.
const Case cases[] = {
    {"letters", {"abc"}, 0, 3, 0, 0},
    {"a UTF-8 character counts once", {"\xC3\xA4"}, 0, 1, 0, 0},
    {"Ctrl+C is a break", {"\x03"}, 0, 0, 1, 0},
    {"lone Esc once the wait is over", {"\x1b"}, 1, 0, 0, 0},
    {"Esc Esc", {"\x1b\x1b"}, 2, 0, 0, 0},
    {"Esc then Ctrl+C together", {"\x1b\x03"}, 1, 0, 1, 0},
    {"Alt+a",
     {"\x1b"
      "a"},
     0,
     1,
     0,
     0},
    {"Up", {"\x1b[A"}, 0, 1, 0, 0},
    {"Up in application mode", {"\x1bOA"}, 0, 1, 0, 0},
    {"F5", {"\x1b[15~"}, 0, 1, 0, 0},
    {"Shift+F3", {"\x1b[1;2R"}, 0, 1, 0, 0},
    {"focus in and out", {"\x1b[I\x1b[O"}, 0, 0, 0, 0},
    {"SGR mouse press and release", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, 0, 0, 0, 0},
    {"old mouse report", {"\x1b[M !!"}, 0, 0, 0, 0},
    {"device attributes", {"\x1b[?62;22c"}, 0, 0, 0, 0},
    {"cursor position report", {"\x1b[12;40R"}, 0, 0, 0, 0},
    {"colour answer ended by BEL", {"\x1b]11;rgb:0000/0000/0000\x07"}, 0, 0, 0, 0},
    {"DCS answer ended by ESC \\", {"\x1bP1$r0m\x1b\\"}, 0, 0, 0, 0},
    {"pasted text's frame", {"\x1b[200~hi\x1b[201~"}, 0, 2, 0, 0},
    // Esc read on its own is Esc, whatever comes later; read with a key, Alt and the key.
    {"Esc, then a key after the wait", {"\x1b", "x"}, 1, 1, 0, 0},
    // Alt and a key that starts a string or a sequence: what follows is not swallowed.
    {"Alt+] then keys", {"\x1b]", "ab", "\x03"}, 0, 3, 1, 0},
    {"Alt+Shift+P then Ctrl+C", {"\x1bP", "\x03"}, 0, 1, 1, 0},
    {"Alt+Shift+X then a key", {"\x1bX", "q"}, 0, 2, 0, 0},
    {"Alt+_ then a key", {"\x1b_", "q"}, 0, 2, 0, 0},
    {"Alt+^ then a key", {"\x1b^", "q"}, 0, 2, 0, 0},
    {"Alt+] and Ctrl+C read together", {"\x1b]\x03"}, 0, 1, 1, 0},
    {"Alt+[ then M", {"\x1b[", "M", "abc"}, 0, 5, 0, 0},
    {"Alt+[ M together, then keys", {"\x1b[M", "abc"}, 0, 5, 0, 0},
    {"Alt+[ then Esc", {"\x1b[", "\x1b"}, 1, 1, 0, 0},
    {"Alt+O", {"\x1bO"}, 0, 1, 0, 0},
    {"Alt+] then Alt+x", {"\x1b]", "\x1bx"}, 0, 2, 0, 0},
    {"unfinished sequence then Ctrl+C", {"\x1b[1;\x03"}, 0, 3, 1, 0},
    {"a string too long to be typed is dropped", {"\x1b]" + std::string(200, 'a')}, 0, 0, 0, 0},
    // Ctrl+Z suspends; raw mode delivers it as a byte.
    {"Ctrl+Z", {"\x1a"}, 0, 0, 0, 1},
    {"Esc then Ctrl+Z together", {"\x1b\x1a"}, 1, 0, 0, 1},
    // The kitty keyboard protocol: CSI code;modifiers[:event] u.
    {"kitty Esc", {"\x1b[27u"}, 1, 0, 0, 0},
    {"kitty Esc, modifiers given as none", {"\x1b[27;1u"}, 1, 0, 0, 0},
    {"kitty Shift+Esc", {"\x1b[27;2u"}, 1, 0, 0, 0},
    {"kitty Esc with Caps Lock and Num Lock on", {"\x1b[27;193u"}, 1, 0, 0, 0},
    {"kitty Esc pressed, repeated, released", {"\x1b[27;1:1u\x1b[27;1:2u\x1b[27;1:3u"}, 2, 0, 0, 0},
    {"kitty Alt+Esc is Alt and a key", {"\x1b[27;3u"}, 0, 1, 0, 0},
    {"kitty Ctrl+C", {"\x1b[99;5u"}, 0, 0, 1, 0},
    {"kitty Ctrl+Shift+C, its shifted key given", {"\x1b[99:67;6u"}, 0, 0, 1, 0},
    {"kitty Ctrl+C with Caps Lock on", {"\x1b[99;69u"}, 0, 0, 1, 0},
    {"kitty Ctrl+C released", {"\x1b[99;5:3u"}, 0, 0, 0, 0},
    {"kitty Ctrl+Alt+C is a key", {"\x1b[99;7u"}, 0, 1, 0, 0},
    {"kitty plain c is a key", {"\x1b[99u"}, 0, 1, 0, 0},
    {"kitty c with its text", {"\x1b[99;1;99u"}, 0, 1, 0, 0},
    {"kitty Ctrl+Z", {"\x1b[122;5u"}, 0, 0, 0, 1},
    {"kitty Enter", {"\x1b[13u"}, 0, 1, 0, 0},
    {"kitty Left Shift alone", {"\x1b[57441;2u"}, 0, 0, 0, 0},
    {"kitty Caps Lock alone", {"\x1b[57358u"}, 0, 0, 0, 0},
    {"kitty Up released", {"\x1b[1;1:3A"}, 0, 0, 0, 0},
    {"kitty F5 released", {"\x1b[15;1:3~"}, 0, 0, 0, 0},
    {"kitty flags answer", {"\x1b[?1u"}, 0, 0, 0, 0},
    {"a huge key number", {"\x1b[99999999999999999999;5u"}, 0, 1, 0, 0},
    // xterm's modifyOtherKeys: CSI 27;modifiers;code ~.
    {"modifyOtherKeys Ctrl+C", {"\x1b[27;5;99~"}, 0, 0, 1, 0},
    {"modifyOtherKeys Ctrl+Shift+C", {"\x1b[27;6;67~"}, 0, 0, 1, 0},
    {"modifyOtherKeys Ctrl+Z", {"\x1b[27;5;122~"}, 0, 0, 0, 1},
    {"modifyOtherKeys Shift+Esc", {"\x1b[27;2;27~"}, 1, 0, 0, 0},
    {"modifyOtherKeys Ctrl+Esc is a key", {"\x1b[27;5;27~"}, 0, 1, 0, 0},
    {"modifyOtherKeys Ctrl+A", {"\x1b[27;5;97~"}, 0, 1, 0, 0},
};

// Every case runs on a fresh decoder, so no state from one row leaks into the next.
TEST(TerminalInput, DecodesKeysAndDropsReports) {
  for (const Case& test : cases) {
    const KeyEvents events = decode(test);
    EXPECT_EQ(events.escapes, test.escapes) << test.what;
    EXPECT_EQ(events.keystrokes, test.keystrokes) << test.what;
    EXPECT_EQ(events.breaks, test.breaks) << test.what;
    EXPECT_EQ(events.suspends, test.suspends) << test.what;
  }
}

// A lone Esc byte cannot yet be told apart from the start of a sequence. It is counted only when
// the caller says the wait is over, not when it is read.
TEST(TerminalInput, HoldsAnUnfinishedSequenceUntilTheCallerSaysTheTimeIsUp) {
  TerminalInput input;
  terminal_input_reset(&input);
  KeyEvents events = {0, 0, 0, 0};
  const unsigned char escape = 0x1b;
  terminal_input_take(&input, &escape, 1, &events);
  EXPECT_TRUE(terminal_input_pending(&input));
  EXPECT_EQ(events.escapes, 0u);
  terminal_input_time_up(&input, &events);
  EXPECT_FALSE(terminal_input_pending(&input));
  EXPECT_EQ(events.escapes, 1u);
}

// No terminal_input_time_up runs between these one-byte reads. The decoder therefore gathers the
// F5 sequence across five calls, counts it once, and leaves nothing pending after the final ~.
TEST(TerminalInput, ASequenceSplitAcrossReadsIsOneKey) {
  TerminalInput input;
  terminal_input_reset(&input);
  KeyEvents events = {0, 0, 0, 0};
  for (const char* piece : {"\x1b", "[", "1", "5", "~"}) {
    terminal_input_take(&input, reinterpret_cast<const unsigned char*>(piece), 1, &events);
  }
  EXPECT_FALSE(terminal_input_pending(&input));
  EXPECT_EQ(events.keystrokes, 1u);
  EXPECT_EQ(events.escapes, 0u);
}

}  // namespace
