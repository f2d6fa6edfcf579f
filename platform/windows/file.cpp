// Files on Windows: reader threads fill a ring of large buffers while the viewer draws
// from the last one it was lent, so that a pipe with nothing to give, or a slow disk, never
// stops the window: the viewer's wait for data sleeps on the window's messages too. Which
// reader reads which chunk is read_schedule's; a regular file is read by two at once.
// Changes are made under a lock, and a side that finds nothing to do waits on a condition
// variable, which Wine serves in the process itself: an event would be a trip to Wine's
// server for every side on every wait, and the server has to share the machine with all of
// them. Only data that takes longer than a frame to come is waited for on an event among
// the window's messages.

#include "../file.h"

#include <windows.h>

#include "file_progress.h"
#include "key_state.h"
#include "loop.h"
#include "read_schedule.h"
#include "system_words.h"
#include "wtf8.h"

namespace {

// Under Wine each read costs a good deal besides its copy: fewer, larger reads draw a
// cached file faster.
const unsigned slot_count = 8;
const unsigned slot_size = 2 * 1024 * 1024;

struct Slot {
  unsigned count;  // 0: the data ends here
  bool failed;
  DWORD error;
  // The data ends after this slot's count bytes.
  bool last;
  // The chunk in it, counted from 1 once it is filled; changed under the lock.
  unsigned long long chunk;
  alignas(64) unsigned char bytes[slot_size];
};

struct File {
  bool opened;
  HANDLE handle;
  // The second reader's own handle, so that each has a place of its own in the file.
  HANDLE second_handle;
  SRWLOCK lock;
  ReadSchedule schedule;
  // The chunks filled in the file's order, counted from the first; changed under the lock,
  // so that a side that waits on a condition misses no change.
  volatile LONG64 ready;
  CONDITION_VARIABLE slot_filled;
  CONDITION_VARIABLE slot_freed;
  // Set while the viewer sleeps on slot_filled_event and the window's messages.
  volatile LONG viewer_sleeps;
  HANDLE slot_filled_event;
  unsigned long long next_to_lend;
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

unsigned long long ready_now() {
  return static_cast<unsigned long long>(InterlockedCompareExchange64(&file.ready, 0, 0));
}

// Claims the next chunk for a reader, waiting while its slot is still the viewer's;
// false when this reader reads no more.
bool claim_chunk(bool first_reader, unsigned long long* chunk) {
  AcquireSRWLockExclusive(&file.lock);
  ReadClaim claim;
  while ((claim = read_claim(file.schedule, first_reader)) == wait_for_a_slot) {
    SleepConditionVariableSRW(&file.slot_freed, &file.lock, INFINITE, 0);
  }
  if (claim == claim_next_chunk) *chunk = file.schedule.next_chunk++;
  ReleaseSRWLockExclusive(&file.lock);
  return claim == claim_next_chunk;
}

// Hands a filled slot to the viewer: the chunks in order up to the first still being read.
void publish(Slot& slot, unsigned long long chunk) {
  AcquireSRWLockExclusive(&file.lock);
  slot.last = read_note(&file.schedule, chunk, slot.count, slot_size) && slot.count != 0;
  slot.chunk = chunk + 1;
  unsigned long long ready = ready_now();
  while (file.slots[ready % slot_count].chunk == ready + 1) ++ready;
  InterlockedExchange64(&file.ready, static_cast<LONG64>(ready));
  ReleaseSRWLockExclusive(&file.lock);
  WakeConditionVariable(&file.slot_filled);
  if (InterlockedExchange(&file.viewer_sleeps, 0) != 0) SetEvent(file.slot_filled_event);
}

DWORD WINAPI read_ahead(void* second) {
  const bool first_reader = second == nullptr;
  const HANDLE handle = first_reader ? file.handle : file.second_handle;
  unsigned long long chunk = 0;
  while (claim_chunk(first_reader, &chunk)) {
    Slot& slot = file.slots[chunk % slot_count];
    DWORD got = 0;
    BOOL ok = TRUE;
    if (read_seeks_to(file.schedule, chunk)) {
      LARGE_INTEGER place;
      place.QuadPart = static_cast<LONGLONG>(chunk * slot_size);
      ok = SetFilePointerEx(handle, place, nullptr, FILE_BEGIN);
    }
    if (ok) ok = ReadFile(handle, slot.bytes, slot_size, &got, nullptr);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // A message pipe's long message comes in parts; a pipe whose writer has gone, or has
    // disconnected it once all was read, ends as a file does.
    const bool delivered = ok || error == ERROR_MORE_DATA;
    slot.count = delivered ? got : 0;
    slot.failed = !delivered && error != ERROR_BROKEN_PIPE && error != ERROR_PIPE_NOT_CONNECTED &&
                  error != ERROR_HANDLE_EOF;
    slot.error = error;
    publish(slot, chunk);
  }
  // The first reader's handle is the file's, closed with the process.
  if (!first_reader) CloseHandle(handle);
  return 0;
}

unsigned processor_count() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return system.dwNumberOfProcessors;
}

// Starts the readers: a second one where the schedule shares chunks and the file can be
// opened again for it. Both start once it is settled which reads what.
bool start_readers() {
  file.schedule = read_schedule(file.size, slot_size, slot_count, processor_count());
  const HANDLE first =
      CreateThread(nullptr, 64 * 1024, read_ahead, nullptr, CREATE_SUSPENDED, nullptr);
  if (first == nullptr) return false;
  if (file.schedule.shared_chunks != 0) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    file.second_handle = ReOpenFile(file.handle, GENERIC_READ, share, FILE_FLAG_SEQUENTIAL_SCAN);
    const HANDLE second =
        file.second_handle != INVALID_HANDLE_VALUE
            ? CreateThread(nullptr, 64 * 1024, read_ahead, &file, CREATE_SUSPENDED, nullptr)
            : nullptr;
    if (second != nullptr) {
      ResumeThread(second);
      CloseHandle(second);
    } else {
      // The first reader reads the shared chunks too.
      if (file.second_handle != INVALID_HANDLE_VALUE) CloseHandle(file.second_handle);
      file.schedule.shared_chunks = 0;
    }
  }
  ResumeThread(first);
  CloseHandle(first);
  return true;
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
  if (file.slot_filled_event == nullptr || !start_readers()) {
    CloseHandle(file.handle);
    return file_open_failed;
  }
  file.opened = true;
  return file_opened;
}

unsigned file_next_bytes(const unsigned char** bytes) {
  *bytes = file.slots[0].bytes;
  if (!file.opened || file.ended) return 0;
  if (file.lent) {
    file.lent = false;
    const bool last = file.slots[file.next_to_lend % slot_count].last;
    ++file.next_to_lend;
    AcquireSRWLockExclusive(&file.lock);
    file.schedule.given_back = file.next_to_lend;
    ReleaseSRWLockExclusive(&file.lock);
    WakeAllConditionVariable(&file.slot_freed);
    if (last) {
      file.ended = true;
      return 0;
    }
  }
  // Mostly the next slot is filled already, or a disk fills it within moments.
  if (ready_now() == file.next_to_lend) {
    AcquireSRWLockExclusive(&file.lock);
    while (
        ready_now() == file.next_to_lend &&
        SleepConditionVariableSRW(&file.slot_filled, &file.lock, loop_milliseconds_to_frame(), 0)) {
    }
    ReleaseSRWLockExclusive(&file.lock);
  }
  // Data slower than a frame: the frame is shown, and the wait goes on among the window's
  // messages. Said before the last look, so that a slot filled meanwhile wakes the wait.
  while (ready_now() == file.next_to_lend) {
    InterlockedExchange(&file.viewer_sleeps, 1);
    if (ready_now() != file.next_to_lend) break;
    loop_wait(file.slot_filled_event);
    // Esc or closing the window ends a wait for data as the data's end would.
    if (ready_now() == file.next_to_lend && keys_stop_requested()) {
      file.ended = true;
      return 0;
    }
  }
  const Slot& slot = file.slots[file.next_to_lend % slot_count];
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
