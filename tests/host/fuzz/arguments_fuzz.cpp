// Splits arbitrary command tails and checks what the first argument is.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "../../../viewer/arguments.h"

namespace {

bool separates(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the tail's size, so that a read past its end is caught.
  char* tail = static_cast<char*>(malloc(size == 0 ? 1 : size));
  memcpy(tail, data, size);
  const unsigned length = static_cast<unsigned>(size);
  Argument first;
  const unsigned count = split_arguments(tail, length, &first);
  if (count > (length + 1) / 2) abort();
  if (count == 0) {
    if (first.length != 0) abort();
    for (unsigned i = 0; i < length; ++i) {
      if (!separates(tail[i])) abort();
    }
  } else {
    const unsigned start = static_cast<unsigned>(first.text - tail);
    if (first.length == 0 || start + first.length > length) abort();
    for (unsigned i = 0; i < start; ++i) {
      if (!separates(tail[i])) abort();
    }
    for (unsigned i = 0; i < first.length; ++i) {
      if (separates(first.text[i])) abort();
    }
    if (start + first.length < length && !separates(tail[start + first.length])) abort();
  }
  free(tail);
  return 0;
}
