// The program on Windows: names come in as UTF-16 and go to the viewer as WTF-8; the
// console's Ctrl+C and Ctrl+Break stand in for the PC's Ctrl+Break.

#include <windows.h>

#include "../../viewer/viewer.h"
#include "console_state.h"
#include "key_state.h"
#include "wtf8.h"

namespace {

BOOL WINAPI on_console_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  keys_break();
  return TRUE;
}

// Pixels of the picture are whole device pixels on every monitor, however it is scaled.
void become_dpi_aware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const SetContext set_context = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, from Windows 10 1703 on.
  if (set_context != nullptr && set_context(reinterpret_cast<HANDLE>(-4))) return;
  SetProcessDPIAware();
}

// Started from Explorer (or "Open with"), the program has a console of its own that the
// system made for it: with a picture to show, it leaves that console, which would only
// stand empty beside the window, and says anything it has to say in a message box.
bool leave_own_console(int argc) {
  DWORD processes[2];
  if (argc != 2 || GetConsoleProcessList(processes, 2) != 1) return false;
  return FreeConsole() != 0;
}

// One argument in WTF-8, kept for the whole run.
const char* wtf8(const wchar_t* argument) {
  const unsigned units = static_cast<unsigned>(lstrlenW(argument));
  char* bytes = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, units * wtf8_bytes_per_unit + 1));
  if (bytes == nullptr) ExitProcess(1);
  bytes[wtf8_from_utf16(reinterpret_cast<const char16_t*>(argument), units, bytes)] = 0;
  return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  keys_start();
  const bool left_console = leave_own_console(argc);
  SetConsoleCtrlHandler(on_console_control, TRUE);
  become_dpi_aware();
  console_start(left_console);
  const unsigned count = argc > 1 ? static_cast<unsigned>(argc - 1) : 0;
  const char** arguments =
      static_cast<const char**>(HeapAlloc(GetProcessHeap(), 0, (count + 1) * sizeof(char*)));
  if (arguments == nullptr) ExitProcess(1);
  for (unsigned i = 0; i < count; ++i) arguments[i] = wtf8(argv[i + 1]);
  arguments[count] = nullptr;
  const int exit_code = viewer_run(count, arguments);
  console_finish();
  // The reader may still wait on a pipe: the process ends without waiting for it.
  ExitProcess(static_cast<UINT>(exit_code));
}
