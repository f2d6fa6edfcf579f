// The benchmark's reference on Windows: reads a file to its end with ReadFile alone, in
// the chunks quarvel.exe's reader takes, and does nothing with the bytes.
//
//   read_file FILE     prints the seconds from the open to the end of the data; exit code 0
//                      once it is read, 1 when it cannot be

#include <windows.h>

namespace {

unsigned char chunk[2 * 1024 * 1024];

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got != 0) {
  }
  QueryPerformanceCounter(&end);
  char line[32];
  const unsigned microseconds =
      static_cast<unsigned>((end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart);
  const int length = wsprintfA(line, "%u.%06u\n", microseconds / 1000000, microseconds % 1000000);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
  return 0;
}
