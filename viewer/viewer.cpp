#include "viewer.h"

#include "../platform/console.h"
#include "../platform/display.h"
#include "../platform/file.h"
#include "../platform/keyboard.h"
#include "arguments.h"
#include "raw_display.h"
#include "texts.h"

namespace {

const unsigned char white = 15;
const unsigned char light_grey = 7;

// The longest argument the program keeps from a raw command tail.
const unsigned longest_argument = 255;
char first_argument[longest_argument + 1];

void write(const Text& text) { console_write(text.bytes, text.length); }

// A Ctrl+Break noted while the program ran ends it here: the keystrokes it left are
// dropped, "^C" is written where the cursor stands, and the exit code says so.
int acknowledge_break() {
  keyboard_discard_keystrokes();
  write(break_text);
  console_end_line();
  return exit_break;
}

// A break that cut a wait short: it is the answer even if the console has not seen it.
int acknowledge_break_now() {
  console_take_break();
  return acknowledge_break();
}

// Writes a line; true when a Ctrl+Break was noted meanwhile and has been answered.
bool write_line_and_check_break(const Text& text) {
  write(text);
  console_end_line();
  return console_take_break();
}

// The console's output closes here, so a break noted since the last line is answered.
int finish(int exit_code) { return console_take_break() ? acknowledge_break() : exit_code; }

int show_usage() {
  if (write_line_and_check_break(banner_text)) return acknowledge_break();
  console_end_line();
  console_set_colour(white);
  if (write_line_and_check_break(usage_text)) return acknowledge_break();
  console_set_colour(light_grey);
  return finish(exit_ok);
}

// The console shows a name as the system spells names, with what is not text there as
// \xNN, so that no name can move the cursor or send the terminal a command.
void write_name(const char* name) {
  unsigned length = 0;
  while (name[length] != 0) ++length;
  console_write_file_name(name, length);
}

Text missing_display_text() {
  Text text;
  text.length = display_missing(&text.bytes);
  return text;
}

const Text& reason_text(FileOpenResult why) {
  switch (why) {
    case file_not_found:
      return not_found_text;
    case file_is_directory:
      return is_directory_text;
    case file_access_denied:
      return access_denied_text;
    case file_name_too_long:
      return name_too_long_text;
    default:
      return open_failed_text;
  }
}

// One line: what failed, the name, why (the system's own words where it has them); then
// the exit code says it failed.
int report_failure(const Text& what, const char* name, const Text& why) {
  write(what);
  write_name(name);
  Text words;
  words.length = file_failure_words(&words.bytes);
  if (words.length != 0) write(reason_separator_text);
  if (write_line_and_check_break(words.length != 0 ? words : why)) return acknowledge_break();
  return finish(exit_failure);
}

int show_file(const char* name) {
  FileOpenResult why = file_opened;
  switch (show_raw_file(name, &why)) {
    case shown:
      return finish(exit_ok);
    case shown_until_read_failed:
      return report_failure(cannot_read_text, name, read_failed_text);
    case cannot_open:
      if (why == file_open_interrupted) return acknowledge_break_now();
      return report_failure(cannot_open_text, name, reason_text(why));
    case nowhere_to_show:
      // The wait for a screen was cut short by a break: that is the whole story.
      if (console_take_break()) return acknowledge_break();
      write(nowhere_text);
      if (write_line_and_check_break(missing_display_text())) return acknowledge_break();
      return finish(exit_failure);
  }
  return exit_failure;
}

}  // namespace

int viewer_run(unsigned count, const char* const* arguments) {
  console_clear();
  if (count != 1) return show_usage();
  return show_file(arguments[0]);
}

int viewer_run_command_tail(const char* tail, unsigned length) {
  Argument first;
  const unsigned count = split_arguments(tail, length, &first);
  const unsigned kept = first.length < longest_argument ? first.length : longest_argument;
  for (unsigned i = 0; i < kept; ++i) first_argument[i] = first.text[i];
  first_argument[kept] = 0;
  const char* const arguments[1] = {first_argument};
  return viewer_run(count, arguments);
}
