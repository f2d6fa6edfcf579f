#ifndef QUARVEL_PLATFORM_DOUBLES_DOUBLES_H
#define QUARVEL_PLATFORM_DOUBLES_DOUBLES_H

// Scripted stand-ins for the machine, for testing the viewer's logic: a text screen of
// cells, a 320x200 framebuffer, a keyboard whose Esc and keystrokes follow a script, and
// files held in memory.

#include <functional>
#include <string>
#include <vector>

#include "../file.h"

namespace doubles {

struct Cell {
  unsigned char character;
  unsigned char attribute;
};

enum class Mode { text, graphics };

// Starts every double afresh: a cleared text screen of the given width (25 rows) whose
// start-up attribute is the one given, no files, no keys.
void reset(unsigned columns = 80, unsigned char startup_attribute = 0x07);

// The text screen.
unsigned columns();
const Cell& cell(unsigned column, unsigned row);
std::string row_text(unsigned row);  // the row's characters, trailing blanks removed
unsigned cursor_column();
unsigned cursor_row();
// The names written through console_write_file_name, each as it was handed over; the
// screen shows their bytes as they are.
std::vector<std::string> names_written();

// The display.
Mode mode();
unsigned graphics_switches();
unsigned text_switches();
unsigned flushes();
const unsigned char* framebuffer();
unsigned pixels_stored();
void refuse_graphics();  // display_graphics_mode() fails: nowhere to show a picture

// The keyboard. An action runs when the viewer makes its n-th Esc test (from 1) or
// sleeps for the n-th time; tests use it to press keys at a chosen moment.
void at_escape_test(unsigned n, std::function<void()> action);
void at_idle(unsigned n, std::function<void()> action);
void press_escape();    // Esc goes down and a keystroke waits
void release_escape();  // Esc comes up
void press_key();       // a keystroke waits
void press_break();     // Ctrl+Break: the console's flag and a keystroke of code 0
unsigned escape_tests();
unsigned keystrokes_waiting();
unsigned idles();

// Files: contents lent at most lend bytes at a time. A failing file's contents end in
// a failed read instead of the file's end. A name may instead fail to open with a reason.
void add_file(const std::string& name, const std::vector<unsigned char>& contents,
              unsigned lend = 4096);
void add_failing_file(const std::string& name, const std::vector<unsigned char>& contents,
                      unsigned lend = 4096);
void add_unopenable(const std::string& name, FileOpenResult why);
// The system's words for the next failure, as file_failure_words gives them; none at first.
void say_failure_words(const std::string& words);
std::string opened_name();
unsigned long long bytes_lent();

}  // namespace doubles

#endif
