// Runs a program in a console of its own and records what that console shows when the
// program has ended: its cells and colours (ReadConsoleOutputW), the cursor and the exit
// code, so that a test under Wine can read the screen a user would see.
//
//   console_probe RECORD [--attribute HEX] [--code-page N] [--ctrl-c-when FILE]
//                 [--own-console] -- PROGRAM ARGUMENT...
//
// It starts itself again on a new, hidden console, which then starts PROGRAM on that same
// console with standard output going to RECORD.out. --attribute sets the console's colour
// first, --code-page its output code page; --ctrl-c-when presses Ctrl+C in the console
// once FILE exists; --own-console gives PROGRAM a console of its own, as Explorer does.
// RECORD then holds "exit N", "cursor X Y" (from the window's top-left), "size W H",
// "attribute N" (the console's colour left behind, in decimal), and a
// line of characters and a line of attributes in hex for each row of the window.

#include <windows.h>

namespace {

struct Options {
  const wchar_t* record;
  unsigned attribute;
  bool set_attribute;
  unsigned code_page;
  const wchar_t* ctrl_c_when;
  bool own_console;
  int program;  // index of PROGRAM in argv
};

void append(wchar_t* line, const wchar_t* text, bool quote) {
  if (quote) lstrcatW(line, L"\"");
  lstrcatW(line, text);
  if (quote) lstrcatW(line, L"\"");
}

// A command line of arguments, each quoted (none of the tests' arguments holds a quote).
wchar_t* command_line(wchar_t** argv, int first, int count, const wchar_t* before) {
  static wchar_t line[32768];
  line[0] = 0;
  if (before != nullptr) append(line, before, false);
  for (int i = first; i < count; ++i) {
    if (line[0] != 0) lstrcatW(line, L" ");
    append(line, argv[i], true);
  }
  return line;
}

void write_utf8(HANDLE out, const wchar_t* text, int units) {
  static char bytes[65536];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text, units, bytes, sizeof bytes, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(out, bytes, static_cast<DWORD>(length), &written, nullptr);
}

void write_line(HANDLE out, const wchar_t* format, int a, int b) {
  wchar_t line[128];
  const int length = wsprintfW(line, format, a, b);
  write_utf8(out, line, length);
}

int record_console(const Options& options, DWORD exit_code) {
  const HANDLE record =
      CreateFileW(options.record, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (record == INVALID_HANDLE_VALUE) return 2;
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return 3;
  const SMALL_RECT window = info.srWindow;
  const int width = window.Right - window.Left + 1;
  const int height = window.Bottom - window.Top + 1;
  write_line(record, L"exit %d\n", static_cast<int>(exit_code), 0);
  write_line(record, L"cursor %d %d\n", info.dwCursorPosition.X - window.Left,
             info.dwCursorPosition.Y - window.Top);
  write_line(record, L"size %d %d\n", width, height);
  write_line(record, L"attribute %d\n", info.wAttributes & 0xFF, 0);
  static CHAR_INFO cells[512 * 256];
  if (width > 512 || height > 256) return 4;
  SMALL_RECT region = window;
  if (!ReadConsoleOutputW(screen, cells, {static_cast<SHORT>(width), static_cast<SHORT>(height)},
                          {0, 0}, &region)) {
    return 5;
  }
  for (int row = 0; row < height; ++row) {
    wchar_t text[520];
    wchar_t colours[520 * 2 + 2];
    for (int column = 0; column < width; ++column) {
      const CHAR_INFO& cell = cells[row * width + column];
      text[column] = cell.Char.UnicodeChar != 0 ? cell.Char.UnicodeChar : L' ';
      wsprintfW(colours + column * 2, L"%02x", cell.Attributes & 0xFF);
    }
    text[width] = L'\n';
    write_utf8(record, text, width + 1);
    colours[width * 2] = L'\n';
    write_utf8(record, colours, width * 2 + 1);
  }
  CloseHandle(record);
  return 0;
}

// On the new console: set it up, run the program, record what it left.
int run_inside(wchar_t** argv, int argc, const Options& options) {
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (options.code_page != 0) SetConsoleOutputCP(options.code_page);
  if (options.set_attribute) {
    SetConsoleTextAttribute(screen, static_cast<WORD>(options.attribute));
    // Something for the program to clear.
    DWORD written = 0;
    WriteConsoleW(screen, L"left over\r\nleft over\r\n", 22, &written, nullptr);
  }
  wchar_t out_name[MAX_PATH];
  lstrcpynW(out_name, options.record, MAX_PATH - 5);
  lstrcatW(out_name, L".out");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE out =
      CreateFileW(out_name, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  const DWORD flags = options.own_console ? CREATE_NEW_CONSOLE : 0;
  if (!CreateProcessW(nullptr, command_line(argv, options.program, argc, nullptr), nullptr, nullptr,
                      !options.own_console, flags, nullptr, nullptr, &start, &process)) {
    return 6;
  }
  CloseHandle(out);
  if (options.ctrl_c_when != nullptr) {
    // The probe itself lives on through the Ctrl+C it sends.
    SetConsoleCtrlHandler(nullptr, TRUE);
    while (GetFileAttributesW(options.ctrl_c_when) == INVALID_FILE_ATTRIBUTES &&
           WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    }
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  return record_console(options, exit_code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options = {};
  bool inside = false;
  int i = 1;
  if (i < argc && lstrcmpW(argv[i], L"--inside") == 0) inside = true, ++i;
  if (i < argc) options.record = argv[i++];
  for (; i < argc; ++i) {
    if (lstrcmpW(argv[i], L"--attribute") == 0 && i + 1 < argc) {
      options.set_attribute = true;
      options.attribute = static_cast<unsigned>(wcstoul(argv[++i], nullptr, 16));
    } else if (lstrcmpW(argv[i], L"--code-page") == 0 && i + 1 < argc) {
      options.code_page = static_cast<unsigned>(wcstoul(argv[++i], nullptr, 10));
    } else if (lstrcmpW(argv[i], L"--ctrl-c-when") == 0 && i + 1 < argc) {
      options.ctrl_c_when = argv[++i];
    } else if (lstrcmpW(argv[i], L"--own-console") == 0) {
      options.own_console = true;
    } else if (lstrcmpW(argv[i], L"--") == 0) {
      options.program = i + 1;
      break;
    }
  }
  if (options.record == nullptr || options.program == 0 || options.program >= argc) return 100;
  if (inside) return run_inside(argv, argc, options);
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  wchar_t* line = command_line(argv, 1, argc, nullptr);
  static wchar_t whole[32768];
  whole[0] = 0;
  append(whole, self, true);
  lstrcatW(whole, L" --inside ");
  lstrcatW(whole, line);
  // Wine now and then fails to start a process on a new console under load (seen once in
  // some hundred runs): the probe's own start is no part of what a test checks, so it is
  // tried again, and a lasting failure says why.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt != 0) Sleep(500);
    started = CreateProcessW(self, whole, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                             nullptr, &start, &process) != FALSE;
    if (!started) error = GetLastError();
  }
  if (!started) {
    wchar_t why[64];
    const int length = wsprintfW(why, L"console_probe: CreateProcess failed, error %lu\n", error);
    write_utf8(GetStdHandle(STD_ERROR_HANDLE), why, length);
    return 101;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  return static_cast<int>(exit_code);
}
