// Files on Windows: a reader thread fills a ring of large buffers while the viewer draws
// from the last one it was lent, so that a pipe with nothing to give, or a slow disk, never
// stops the window: the viewer's wait for data sleeps on the window's messages too. The two
// sides count the filled slots with interlocked operations; a side that finds nothing to do
// waits on a condition variable, which Wine serves in the process itself: an event would be
// a trip to Wine's server for both sides on every wait, and the server has to share the
// machine with both of them. Only data that takes longer than a frame to come is waited
// for on an event among the window's messages.

#include "../file.h"

#include <windows.h>

#include "file_progress.h"
#include "key_state.h"
#include "loop.h"
#include "system_words.h"
#include "wtf8.h"

namespace {

const LONG slot_count = 16;
const unsigned slot_size = 1024 * 1024;

struct Slot {
  unsigned count;  // 0: the data ends here
  bool failed;
  DWORD error;
  alignas(64) unsigned char bytes[slot_size];
};

struct File {
  bool opened;
  HANDLE handle;
  // Slots filled and not yet given back by the viewer, 0 to slot_count; changed under the
  // lock, so that a side that waits on a condition misses no change.
  volatile LONG filled;
  SRWLOCK lock;
  CONDITION_VARIABLE slot_filled;
  CONDITION_VARIABLE slot_freed;
  // Set while the viewer sleeps on slot_filled_event and the window's messages.
  volatile LONG viewer_sleeps;
  HANDLE slot_filled_event;
  unsigned next_to_fill;  // the reader's alone
  unsigned next_to_lend;
  bool lent;
  bool ended;
  bool read_failed;
  // The system's error for a failed open or read that its result does not say all of,
  // and its words.
  DWORD failure;
  char failure_words[160];
  const char* name;
  unsigned long long size;  // 0: nothing to show progress against
  unsigned long long read;
  Slot slots[slot_count];
};

// All zero, so that the buffers take no room in the program's file.
File file;

LONG filled_now() { return InterlockedCompareExchange(&file.filled, 0, 0); }

// Adds change to the filled slots' count and wakes the other side if it waits for it.
void count_slots(LONG change, CONDITION_VARIABLE* waiting) {
  AcquireSRWLockExclusive(&file.lock);
  InterlockedExchangeAdd(&file.filled, change);
  ReleaseSRWLockExclusive(&file.lock);
  WakeConditionVariable(waiting);
}

DWORD WINAPI read_ahead(void*) {
  for (;;) {
    if (filled_now() == slot_count) {
      AcquireSRWLockExclusive(&file.lock);
      while (filled_now() == slot_count) {
        SleepConditionVariableSRW(&file.slot_freed, &file.lock, INFINITE, 0);
      }
      ReleaseSRWLockExclusive(&file.lock);
    }
    Slot& slot = file.slots[file.next_to_fill];
    file.next_to_fill = (file.next_to_fill + 1) % slot_count;
    DWORD got = 0;
    const BOOL ok = ReadFile(file.handle, slot.bytes, slot_size, &got, nullptr);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // A message pipe's long message comes in parts; a pipe whose writer has gone, or has
    // disconnected it once all was read, ends as a file does.
    const bool delivered = ok || error == ERROR_MORE_DATA;
    slot.count = delivered ? got : 0;
    slot.failed = !delivered && error != ERROR_BROKEN_PIPE && error != ERROR_PIPE_NOT_CONNECTED &&
                  error != ERROR_HANDLE_EOF;
    slot.error = error;
    count_slots(1, &file.slot_filled);
    if (InterlockedExchange(&file.viewer_sleeps, 0) != 0) SetEvent(file.slot_filled_event);
    if (slot.count == 0) return 0;
  }
}

FileOpenResult open_failure(DWORD error, const wchar_t* name) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return file_not_found;
    case ERROR_FILENAME_EXCED_RANGE:
      return file_name_too_long;
    case ERROR_ACCESS_DENIED: {
      // A directory opened as a file is refused with the same error as a file one may not read.
      const DWORD attributes = GetFileAttributesW(name);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return file_is_directory;
      }
      return file_access_denied;
    }
    default:
      return file_open_failed;
  }
}

}  // namespace

FileOpenResult file_open(const char* name) {
  file.name = name;
  unsigned length = 0;
  while (name[length] != 0) ++length;
  char16_t* wide = static_cast<char16_t*>(
      HeapAlloc(GetProcessHeap(), 0, (static_cast<SIZE_T>(length) + 1) * sizeof(char16_t)));
  if (wide == nullptr) return file_open_failed;
  wide[utf16_from_wtf8(name, length, wide)] = 0;
  const wchar_t* path = reinterpret_cast<const wchar_t*>(wide);
  // Others may go on writing, renaming or deleting it while it is shown.
  file.handle =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file.handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const FileOpenResult why = open_failure(error, path);
    if (why == file_open_failed) file.failure = error;
    HeapFree(GetProcessHeap(), 0, wide);
    return why;
  }
  HeapFree(GetProcessHeap(), 0, wide);
  LARGE_INTEGER size;
  if (GetFileType(file.handle) == FILE_TYPE_DISK && GetFileSizeEx(file.handle, &size) &&
      size.QuadPart > 0) {
    file.size = static_cast<unsigned long long>(size.QuadPart);
  }
  InitializeSRWLock(&file.lock);
  InitializeConditionVariable(&file.slot_filled);
  InitializeConditionVariable(&file.slot_freed);
  file.slot_filled_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const HANDLE reader = file.slot_filled_event != nullptr
                            ? CreateThread(nullptr, 64 * 1024, read_ahead, nullptr, 0, nullptr)
                            : nullptr;
  if (reader == nullptr) {
    CloseHandle(file.handle);
    return file_open_failed;
  }
  CloseHandle(reader);
  file.opened = true;
  return file_opened;
}

unsigned file_next_bytes(const unsigned char** bytes) {
  *bytes = file.slots[0].bytes;
  if (!file.opened || file.ended) return 0;
  if (file.lent) {
    file.lent = false;
    file.next_to_lend = (file.next_to_lend + 1) % slot_count;
    count_slots(-1, &file.slot_freed);
  }
  // Mostly the next slot is filled already, or a disk fills it within moments.
  if (filled_now() == 0) {
    AcquireSRWLockExclusive(&file.lock);
    while (filled_now() == 0 && SleepConditionVariableSRW(&file.slot_filled, &file.lock,
                                                          loop_milliseconds_to_frame(), 0)) {
    }
    ReleaseSRWLockExclusive(&file.lock);
  }
  // Data slower than a frame: the frame is shown, and the wait goes on among the window's
  // messages. Said before the last look, so that a slot filled meanwhile wakes the wait.
  while (filled_now() == 0) {
    InterlockedExchange(&file.viewer_sleeps, 1);
    if (filled_now() != 0) break;
    loop_wait(file.slot_filled_event);
    // Esc or closing the window ends a wait for data as the data's end would.
    if (filled_now() == 0 && keys_stop_requested()) {
      file.ended = true;
      return 0;
    }
  }
  const Slot& slot = file.slots[file.next_to_lend];
  if (slot.count == 0) {
    file.ended = true;
    file.read_failed = slot.failed;
    if (slot.failed) file.failure = slot.error;
    return 0;
  }
  file.lent = true;
  file.read += slot.count;
  *bytes = slot.bytes;
  return slot.count;
}

bool file_read_failed() { return file.read_failed; }

const char* file_shown_name() { return file.name != nullptr ? file.name : ""; }

int file_percent_read() {
  if (file.size == 0) return -1;
  const unsigned long long done = file.read * 100 / file.size;
  return done < 100 ? static_cast<int>(done) : 100;
}

// Windows' own words for a failure the open's result does not name, in English as the
// program's other messages are, else in the system's language.
unsigned file_failure_words(const char** words) {
  *words = file.failure_words;
  if (file.failure == 0) return 0;
  char16_t message[256];
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* out = reinterpret_cast<wchar_t*>(message);
  const DWORD capacity = sizeof message / sizeof message[0];
  DWORD length =
      FormatMessageW(flags, nullptr, file.failure, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                     out, capacity, nullptr);
  if (length == 0) length = FormatMessageW(flags, nullptr, file.failure, 0, out, capacity, nullptr);
  return system_words(message, length, file.failure_words, sizeof file.failure_words);
}
