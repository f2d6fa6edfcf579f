#include "picture_scaler.h"

#include <string.h>

#include "../../display.h"

namespace {

// The first window column (or row) that shows picture column (or row) source, of count
// across size: the smallest x with x * count / size >= source.
int first_shown(int source, int count, int size) {
  return static_cast<int>((static_cast<long long>(source) * size + count - 1) / count);
}

template <typename Pixel>
void scale_row(const unsigned char* colours_row, const uint32_t* colours, Pixel* out, int width) {
  const int count = static_cast<int>(display_width);
  int x = 0;
  for (int source = 0; source < count; ++source) {
    const int end = first_shown(source + 1, count, width);
    const Pixel value = static_cast<Pixel>(colours[colours_row[source]]);
    for (; x < end; ++x) out[x] = value;
  }
}

}  // namespace

void scale_picture_rows(const unsigned char* picture, const uint32_t* colours,
                        const ScaledWindow& window, int first_row, int end_row) {
  const int rows = static_cast<int>(display_height);
  const size_t row_bytes = static_cast<size_t>(window.width) * window.bytes_per_pixel;
  int made_from = -1;
  const unsigned char* made = nullptr;
  for (int y = first_row; y < end_row; ++y) {
    unsigned char* out = window.pixels + static_cast<long long>(y) * window.pitch;
    const int source = static_cast<int>(static_cast<long long>(y) * rows / window.height);
    // Rows that show the same picture row are copies of the first one made.
    if (source == made_from) {
      memcpy(out, made, row_bytes);
      continue;
    }
    const unsigned char* colours_row = picture + source * display_width;
    if (window.bytes_per_pixel == 4) {
      scale_row(colours_row, colours, reinterpret_cast<uint32_t*>(out), window.width);
    } else {
      scale_row(colours_row, colours, reinterpret_cast<uint16_t*>(out), window.width);
    }
    made_from = source;
    made = out;
  }
}
