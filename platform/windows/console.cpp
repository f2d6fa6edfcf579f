// The console on Windows: UTF-16 straight to the console the program runs in (CONOUT$, not
// standard output, so that redirecting it captures nothing), whatever its code page, in the
// console's own colour attributes; plain UTF-8 lines on standard error without one.

#include "../console.h"

#include <windows.h>

#include "../common/cp437.h"
#include "../common/shown_name.h"
#include "console_state.h"
#include "key_state.h"

namespace {

const unsigned pending_room = 256;
const unsigned collected_room = 4096;

struct Console {
  HANDLE output;
  // No console: UTF-8 on standard error, or collected for a message box.
  bool plain;
  bool collect;
  WORD start_up;
  WORD current;
  WORD on_console;
  unsigned pending_length;
  char16_t pending[pending_room];
  unsigned collected_length;
  char collected[collected_room];
};

Console console;

void put_plain_utf8(const char* bytes, unsigned length) {
  if (console.collect) {
    for (unsigned i = 0; i < length && console.collected_length < collected_room - 1; ++i) {
      console.collected[console.collected_length++] = bytes[i];
    }
    return;
  }
  DWORD written = 0;
  WriteFile(console.output, bytes, length, &written, nullptr);
}

void flush() {
  if (console.pending_length == 0) return;
  if (console.on_console != console.current) {
    SetConsoleTextAttribute(console.output, console.current);
    console.on_console = console.current;
  }
  DWORD written = 0;
  WriteConsoleW(console.output, console.pending, console.pending_length, &written, nullptr);
  console.pending_length = 0;
}

void put_unit(char16_t unit) {
  if (console.pending_length == pending_room) flush();
  console.pending[console.pending_length++] = unit;
}

// A code point as UTF-16 on the console, or UTF-8 without one.
void put_code_point(unsigned code_point) {
  if (console.plain) {
    char utf8[4];
    ShownPiece piece = {1, 1, {code_point, 0, 0, 0}};
    put_plain_utf8(utf8, shown_piece_utf8(piece, utf8));
    return;
  }
  if (code_point >= 0x10000) {
    put_unit(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
    put_unit(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
  } else {
    put_unit(static_cast<char16_t>(code_point));
  }
}

}  // namespace

void console_start(bool collect) {
  console.output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console.output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console.output, &info)) {
    // The whole attribute's low byte: Windows has no blink, bit 7 is a bright background.
    console.start_up = info.wAttributes & 0xFF;
    console.current = console.start_up;
    console.on_console = info.wAttributes;
    return;
  }
  if (console.output != INVALID_HANDLE_VALUE) CloseHandle(console.output);
  console.plain = true;
  console.collect = collect;
  console.output = GetStdHandle(STD_ERROR_HANDLE);
}

void console_reset_colour() { console.current = console.start_up; }

void console_finish() {
  if (!console.plain) {
    flush();
    if (console.on_console != console.start_up) {
      SetConsoleTextAttribute(console.output, console.start_up);
    }
    return;
  }
  if (console.collect && console.collected_length != 0) {
    static char16_t text[collected_room];
    const int units = MultiByteToWideChar(CP_UTF8, 0, console.collected,
                                          static_cast<int>(console.collected_length),
                                          reinterpret_cast<wchar_t*>(text), collected_room - 1);
    text[units > 0 ? units : 0] = 0;
    MessageBoxW(nullptr, reinterpret_cast<wchar_t*>(text), L"QUARVEL", MB_OK | MB_ICONERROR);
  }
}

void console_clear() {
  if (console.plain) return;
  flush();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console.output, &info)) return;
  // The rows on view, the whole width of the buffer, as a screen is cleared.
  const COORD top = {0, info.srWindow.Top};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                      static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
  DWORD done = 0;
  FillConsoleOutputCharacterW(console.output, L' ', cells, top, &done);
  FillConsoleOutputAttribute(console.output, console.current, cells, top, &done);
  SetConsoleCursorPosition(console.output, top);
}

void console_write(const char* text, unsigned length) {
  for (unsigned i = 0; i < length; ++i) {
    put_code_point(cp437_to_unicode[static_cast<unsigned char>(text[i])]);
  }
  if (!console.plain) flush();
}

void console_write_file_name(const char* name, unsigned length) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
  while (length != 0) {
    const ShownPiece piece = next_shown_piece(bytes, length);
    for (unsigned i = 0; i < piece.length; ++i) put_code_point(piece.text[i]);
    bytes += piece.taken;
    length -= piece.taken;
  }
  if (!console.plain) flush();
}

void console_end_line() {
  if (console.plain) {
    put_plain_utf8("\r\n", 2);
    return;
  }
  put_unit(u'\r');
  put_unit(u'\n');
  flush();
}

void console_set_colour(unsigned char colour) {
  console.current = static_cast<WORD>((console.current & 0xF0) | (colour & 15));
}

bool console_take_break() { return keys_take_break(); }
