/*
 * Keeps the open file's name, its size and the bytes read so far in one record, which
 * file_progress_fraction turns into a share of the file.
 */
#include "file_progress.h"

namespace {

const unsigned long long size_unknown = ~0ULL;

struct FileProgress {
  const char* name;
  unsigned long long size;
  unsigned long long read;
};

FileProgress progress = {"", size_unknown, 0};

}  // namespace

void file_progress_open(const char* name) { progress.name = name; }

void file_progress_size(unsigned long long size) { progress.size = size; }

void file_progress_read(unsigned long long bytes) { progress.read += bytes; }

const char* file_progress_name() { return progress.name; }

double file_progress_fraction() {
  if (progress.size == size_unknown) return -1;
  const double done = static_cast<double>(progress.read) / static_cast<double>(progress.size);
  // A file that shrank while it was read stays at 1: 6000 bytes read of 4000 gives 1.
  return done < 1 ? done : 1;
}
