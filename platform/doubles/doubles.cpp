/*
 * Stands in for the platform's console, display, keyboard and file functions, keeping all their
 * effects in one State that tests set up and inspect through the doubles namespace. Text goes into
 * a grid of cells 25 rows high that scrolls like the screen, pixels into a byte array of
 * display_pixel_count entries, keystrokes are only counted, and files are byte vectors lent in
 * chunks. Misuse that the real platform would not report, such as text written in graphics mode,
 * ends the process through fail(). reset() sizes the cell grid, so it must come before any text is
 * written.
 */
#include "doubles.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "../console.h"
#include "../display.h"
#include "../keyboard.h"

namespace doubles {
namespace {

const unsigned rows = 25;

struct File {
  std::vector<unsigned char> contents;
  // The most bytes one file_next_bytes call hands out; the last chunk may be shorter.
  unsigned lend;
  // When set, reaching the end is reported as a failed read rather than as the data's end.
  bool read_fails_at_end;
  FileOpenResult open_result;
};

struct State {
  unsigned columns = 80;
  unsigned char startup_attribute = 0x07;
  unsigned char attribute = 0x07;
  std::vector<Cell> cells;
  unsigned cursor_column = 0;
  unsigned cursor_row = 0;
  bool break_noted = false;
  std::vector<std::string> names_written;

  Mode mode = Mode::text;
  unsigned graphics_switches = 0;
  unsigned text_switches = 0;
  unsigned flushes = 0;
  unsigned pixels_stored = 0;
  bool graphics_refused = false;
  unsigned char framebuffer[display_pixel_count] = {};

  bool escape_down = false;
  // A latched press, cleared by the next escape test even while the key is still held.
  bool escape_went_down = false;
  unsigned keystrokes = 0;
  unsigned escape_tests = 0;
  unsigned idles = 0;
  // Actions run once, on the nth call of keyboard_escape_pressed or keyboard_idle, counted from 1,
  // so a test can press keys partway through a drawing.
  std::map<unsigned, std::function<void()>> at_escape_test;
  std::map<unsigned, std::function<void()>> at_idle;

  std::map<std::string, File> files;
  const File* open_file = nullptr;
  std::string opened_name;
  unsigned long long position = 0;
  unsigned long long bytes_lent = 0;
  bool read_failed = false;
  std::string failure_words;
};

State state;

// Aborts rather than returning, so a test cannot go on past a broken rule.
void fail(const char* why) {
  std::fprintf(stderr, "test double: %s\n", why);
  std::abort();
}

void clear_cells() {
  state.cells.assign(state.columns * rows, Cell{' ', state.attribute});
  state.cursor_column = 0;
  state.cursor_row = 0;
}

// Drops the top row's cells and appends a blank row in the current attribute.
void scroll_up() {
  state.cells.erase(state.cells.begin(), state.cells.begin() + state.columns);
  state.cells.resize(state.columns * rows, Cell{' ', state.attribute});
}

void next_row() {
  state.cursor_column = 0;
  if (state.cursor_row + 1 < rows) {
    ++state.cursor_row;
  } else {
    scroll_up();
  }
}

void put_character(unsigned char character) {
  if (state.mode != Mode::text) fail("text written in graphics mode");
  state.cells[state.cursor_row * state.columns + state.cursor_column] = {character,
                                                                         state.attribute};
  if (++state.cursor_column == state.columns) next_row();
}

// The action is copied and erased before it runs, so it may register further actions without
// invalidating the iterator.
void run_scripted(std::map<unsigned, std::function<void()>>& script, unsigned n) {
  const auto action = script.find(n);
  if (action == script.end()) return;
  const auto run = action->second;
  script.erase(action);
  run();
}

}  // namespace

// Replaces the whole State, dropping files, scripts and counters, then blanks the grid in the
// start-up attribute.
void reset(unsigned columns, unsigned char startup_attribute) {
  state = State();
  state.columns = columns;
  state.startup_attribute = startup_attribute;
  state.attribute = startup_attribute;
  clear_cells();
}

unsigned columns() { return state.columns; }
const Cell& cell(unsigned column, unsigned row) {
  return state.cells.at(row * state.columns + column);
}

std::string row_text(unsigned row) {
  std::string text;
  for (unsigned column = 0; column < state.columns; ++column) {
    text += static_cast<char>(cell(column, row).character);
  }
  // Trailing blanks are trimmed; for an all-blank row find_last_not_of gives npos, npos + 1 wraps
  // to 0, and the result is empty.
  return text.erase(text.find_last_not_of(' ') + 1);
}

unsigned cursor_column() { return state.cursor_column; }
unsigned cursor_row() { return state.cursor_row; }

Mode mode() { return state.mode; }
unsigned graphics_switches() { return state.graphics_switches; }
unsigned text_switches() { return state.text_switches; }
unsigned flushes() { return state.flushes; }
const unsigned char* framebuffer() { return state.framebuffer; }
unsigned pixels_stored() { return state.pixels_stored; }
void refuse_graphics() { state.graphics_refused = true; }

void at_escape_test(unsigned n, std::function<void()> action) { state.at_escape_test[n] = action; }
void at_idle(unsigned n, std::function<void()> action) { state.at_idle[n] = action; }

void press_escape() {
  state.escape_down = true;
  state.escape_went_down = true;
  ++state.keystrokes;
}

void release_escape() { state.escape_down = false; }
void press_key() { ++state.keystrokes; }

void press_break() {
  state.break_noted = true;
  ++state.keystrokes;
}

unsigned escape_tests() { return state.escape_tests; }
unsigned keystrokes_waiting() { return state.keystrokes; }
unsigned idles() { return state.idles; }

void add_file(const std::string& name, const std::vector<unsigned char>& contents, unsigned lend) {
  state.files[name] = File{contents, lend, false, file_opened};
}

void add_failing_file(const std::string& name, const std::vector<unsigned char>& contents,
                      unsigned lend) {
  state.files[name] = File{contents, lend, true, file_opened};
}

// lend is never used, since opening such a file always fails.
void add_unopenable(const std::string& name, FileOpenResult why) {
  state.files[name] = File{{}, 1, false, why};
}

void say_failure_words(const std::string& words) { state.failure_words = words; }

std::vector<std::string> names_written() { return state.names_written; }
std::string opened_name() { return state.opened_name; }
unsigned long long bytes_lent() { return state.bytes_lent; }

}  // namespace doubles

using doubles::state;

void console_clear() { doubles::clear_cells(); }

void console_write(const char* text, unsigned length) {
  for (unsigned i = 0; i < length; ++i) doubles::put_character(static_cast<unsigned char>(text[i]));
}

void console_write_file_name(const char* name, unsigned length) {
  // Names are recorded raw and written without escaping control bytes.
  state.names_written.emplace_back(name, length);
  console_write(name, length);
}

void console_end_line() {
  if (state.mode != doubles::Mode::text) doubles::fail("line ended in graphics mode");
  doubles::next_row();
}

void console_set_colour(unsigned char colour) {
  // Background bits are kept and the colour cut to its low nibble, so blink is dropped: attribute
  // 0x1F with colour 0x0C gives 0x1C.
  state.attribute = static_cast<unsigned char>((state.attribute & 0x70) | (colour & 0x0F));
}

bool console_take_break() {
  const bool noted = state.break_noted;
  state.break_noted = false;
  return noted;
}

bool display_graphics_mode() {
  if (state.graphics_refused) return false;
  state.mode = doubles::Mode::graphics;
  ++state.graphics_switches;
  // Every switch starts from a black picture, as display.h promises.
  for (unsigned char& pixel : state.framebuffer) pixel = 0;
  return true;
}

void display_store(unsigned offset, unsigned char colour) {
  if (state.mode != doubles::Mode::graphics) doubles::fail("pixel stored in text mode");
  if (offset >= display_pixel_count) doubles::fail("pixel stored past the screen's end");
  state.framebuffer[offset] = colour;
  ++state.pixels_stored;
}

void display_flush() { ++state.flushes; }

// Like the real text switch, the console comes back at 80 columns in the start-up attribute with
// the cursor at the top-left.
void display_text_mode() {
  state.mode = doubles::Mode::text;
  ++state.text_switches;
  state.columns = 80;
  state.attribute = state.startup_attribute;
  doubles::clear_cells();
}

unsigned display_missing(const char** words) {
  static const char missing[] = "no graphical display and no terminal";
  *words = missing;
  return sizeof missing - 1;
}

bool keyboard_escape_pressed() {
  doubles::run_scripted(state.at_escape_test, ++state.escape_tests);
  // Reports true while Esc is held as well as after a press, so holding it stops each test.
  const bool pressed = state.escape_down || state.escape_went_down;
  state.escape_went_down = false;
  return pressed;
}

bool keyboard_keystroke_waiting() { return state.keystrokes != 0; }

void keyboard_idle() {
  doubles::run_scripted(state.at_idle, ++state.idles);
  // After 1000 idles the wait is taken as endless and the test aborts.
  if (state.idles > 1000) doubles::fail("waiting for a keystroke that never comes");
}

void keyboard_discard_keystrokes() { state.keystrokes = 0; }

FileOpenResult file_open(const char* name) {
  // The name is kept even when the open fails; an unknown name counts as not found.
  state.opened_name = name;
  const auto found = state.files.find(name);
  if (found == state.files.end()) return file_not_found;
  if (found->second.open_result != file_opened) return found->second.open_result;
  state.open_file = &found->second;
  state.position = 0;
  return file_opened;
}

unsigned file_next_bytes(const unsigned char** bytes) {
  if (state.open_file == nullptr) doubles::fail("read from a file not open");
  const auto& contents = state.open_file->contents;
  const unsigned long long left = contents.size() - state.position;
  // The smaller of what is left and lend: ten bytes with lend 4 come as 4, 4 and 2, then 0.
  const unsigned count =
      static_cast<unsigned>(left < state.open_file->lend ? left : state.open_file->lend);
  // Once a read has failed, the reader must stop.
  if (count == 0 && state.read_failed) doubles::fail("read again after a failed read");
  // Only a read that finds nothing left sets or clears the failure.
  if (count == 0) state.read_failed = state.open_file->read_fails_at_end;
  *bytes = contents.data() + state.position;
  state.position += count;
  state.bytes_lent += count;
  return count;
}

bool file_read_failed() { return state.read_failed; }

unsigned file_failure_words(const char** words) {
  *words = state.failure_words.c_str();
  return static_cast<unsigned>(state.failure_words.size());
}
