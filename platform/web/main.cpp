// The program's entry from the page: one run per file chosen, the page's argument count
// and the name it wrote into the name buffer.

#include "../../viewer/viewer.h"
#include "../common/shown_name.h"
#include "web.h"

extern "C" {
void* memcpy(void* to, const void* from, unsigned long count);
void* memset(void* to, int value, unsigned long count);
}

namespace {

// Names longer than this are cut by the page at a character's boundary.
const unsigned name_capacity = 1024;

// Where the page saves the module's call stack while a blocking call waits: a start and an
// end pointer, then the room. The waiting calls are a few frames deep.
struct SuspendBuffer {
  unsigned char* position;
  unsigned char* end;
  unsigned char stack[16384];
};

struct Run {
  char name[name_capacity];
  // The name as shown, each byte at most \xNN: never cut.
  char shown_name[4 * name_capacity];
  SuspendBuffer suspended;
};

Run run;

}  // namespace

WEB_EXPORT(name_buffer) char* web_name_buffer() { return run.name; }
WEB_EXPORT(name_capacity) unsigned web_name_capacity() { return name_capacity; }

// The name in the buffer as the text screen shows it, for the page's title: its length in
// UTF-8 bytes at shown_name_buffer.
WEB_EXPORT(shown_name) unsigned web_shown_name() {
  unsigned length = 0;
  while (run.name[length] != 0) ++length;
  return shown_name_title(run.name, length, run.shown_name, sizeof run.shown_name);
}
WEB_EXPORT(shown_name_buffer) const char* web_shown_name_buffer() { return run.shown_name; }

// The buffer, emptied, for the next wait.
WEB_EXPORT(suspend_buffer) SuspendBuffer* web_suspend_buffer() {
  run.suspended.position = run.suspended.stack;
  run.suspended.end = run.suspended.stack + sizeof run.suspended.stack;
  return &run.suspended;
}

WEB_EXPORT(run) int web_run(unsigned argument_count) {
  web_keyboard_reset();
  web_console_start();
  const char* const arguments[1] = {run.name};
  return viewer_run(argument_count, arguments);
}

// The compiler may call these for copies and fills of its own. The loops are kept from
// being turned back into calls of the functions themselves.
void* memcpy(void* to, const void* from, unsigned long count) {
  unsigned char* out = static_cast<unsigned char*>(to);
  const unsigned char* in = static_cast<const unsigned char*>(from);
  for (unsigned long i = 0; i < count; ++i) {
    out[i] = in[i];
    asm volatile("" ::: "memory");
  }
  return to;
}

void* memset(void* to, int value, unsigned long count) {
  unsigned char* out = static_cast<unsigned char*>(to);
  for (unsigned long i = 0; i < count; ++i) {
    out[i] = static_cast<unsigned char>(value);
    asm volatile("" ::: "memory");
  }
  return to;
}
