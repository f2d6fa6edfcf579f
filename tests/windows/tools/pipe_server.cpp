// Serves a file's bytes on a named pipe, in two parts with a pause between, so that a test
// can watch a program draw from a pipe that has nothing more to give for a while.
//
//   pipe_server NAME FILE READY FIRST RESUME
//
// Creates \\.\pipe\NAME, then the file READY; once a client connects, writes the first FIRST
// bytes of FILE, waits until the file RESUME exists, writes the rest and closes the pipe.

#include <windows.h>

namespace {

bool write_all(HANDLE pipe, const unsigned char* bytes, DWORD length) {
  while (length != 0) {
    DWORD written = 0;
    if (!WriteFile(pipe, bytes, length, &written, nullptr)) return false;
    bytes += written;
    length -= written;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) return 100;
  wchar_t name[MAX_PATH] = L"\\\\.\\pipe\\";
  lstrcatW(name, argv[1]);
  const HANDLE source =
      CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return 101;
  static unsigned char data[16 * 1024 * 1024];
  DWORD length = 0;
  if (!ReadFile(source, data, sizeof data, &length, nullptr)) return 102;
  const DWORD first = static_cast<DWORD>(wcstoul(argv[4], nullptr, 10));
  const HANDLE pipe = CreateNamedPipeW(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                       65536, 65536, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 103;
  CloseHandle(CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return 104;
  if (!write_all(pipe, data, first < length ? first : length)) return 105;
  while (GetFileAttributesW(argv[5]) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  if (first < length && !write_all(pipe, data + first, length - first)) return 106;
  FlushFileBuffers(pipe);
  DisconnectNamedPipe(pipe);
  CloseHandle(pipe);
  return 0;
}
