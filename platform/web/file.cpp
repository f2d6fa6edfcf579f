// The file: the page reads it from the browser's stream into a buffer here as the drawing
// asks, so that it is never held whole.

#include "../file.h"

#include "web.h"

namespace {

// What the page's file_open answers.
const FileOpenResult open_results[] = {
    file_opened, file_not_found, file_is_directory, file_access_denied, file_open_failed,
};
const int open_result_count = sizeof open_results / sizeof open_results[0];

// What the page's file_read answers besides a count.
const int read_refused_changed = -2;

// Large enough that the page's per-read cost disappears, small next to memory.
const unsigned buffer_size = 1 << 20;

struct File {
  unsigned char buffer[buffer_size];
  bool read_failed;
  bool changed;
};

File file;

}  // namespace

// The page's open failures are the results themselves; a read has one reason of its own.
unsigned file_failure_words(const char** words) {
  static const char changed_words[] = "the file changed while it was read";
  *words = file.read_failed && file.changed ? changed_words : "";
  return file.read_failed && file.changed ? sizeof changed_words - 1 : 0;
}

FileOpenResult file_open(const char*) {
  file.read_failed = false;
  file.changed = false;
  const int result = web_file_open();
  return result >= 0 && result < open_result_count ? open_results[result] : file_open_failed;
}

unsigned file_next_bytes(const unsigned char** bytes) {
  *bytes = file.buffer;
  if (file.read_failed) return 0;
  const int count = web_file_read(file.buffer, buffer_size);
  if (count < 0) {
    file.read_failed = true;
    file.changed = count == read_refused_changed;
    return 0;
  }
  return static_cast<unsigned>(count);
}

bool file_read_failed() { return file.read_failed; }
