#include "../../platform/host/window/picture_scaler.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "../../platform/display.h"

namespace {

struct ScaleCase {
  int width;
  int height;
  int bytes_per_pixel;
  int first_row;
  int end_row;
};

// A picture whose every pixel differs from its neighbours, and colours that tell every
// index apart in 16 bits too.
std::vector<unsigned char> test_picture() {
  std::vector<unsigned char> picture(display_pixel_count);
  for (unsigned i = 0; i < display_pixel_count; ++i)
    picture[i] = static_cast<unsigned char>(i * 7 + i / 320);
  return picture;
}

uint32_t colour_of(unsigned index) { return 0xAB000000u | (index * 0x0101u + 3); }

TEST(PictureScaler, EveryWindowPixelShowsThePicturePixelItsPlaceRoundsDownTo) {
  const ScaleCase cases[] = {
      {320, 200, 4, 0, 200},       // one to one
      {960, 600, 4, 0, 600},       // the usual window, three times
      {961, 601, 4, 0, 601},       // a size the picture does not divide
      {1000, 617, 2, 0, 617},      // 16-bit pixels
      {7, 5, 4, 0, 5},             // smaller than the picture: pixels left out
      {6080, 3800, 4, 950, 1900},  // a band of an 8K screen's window
      {640, 400, 2, 399, 400},     // the last row alone
  };
  const std::vector<unsigned char> picture = test_picture();
  uint32_t colours[256];
  for (unsigned i = 0; i < 256; ++i) colours[i] = colour_of(i);
  for (const ScaleCase& c : cases) {
    const int pitch = c.width * c.bytes_per_pixel + 12;
    std::vector<unsigned char> pixels(static_cast<size_t>(pitch) * c.height, 0xEE);
    const ScaledWindow window = {pixels.data(), pitch, c.width, c.height, c.bytes_per_pixel};
    scale_picture_rows(picture.data(), colours, window, c.first_row, c.end_row);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const unsigned char* at =
            pixels.data() + static_cast<size_t>(y) * pitch + x * c.bytes_per_pixel;
        uint32_t shown = 0;
        if (c.bytes_per_pixel == 4) {
          memcpy(&shown, at, 4);
        } else {
          uint16_t narrow;
          memcpy(&narrow, at, 2);
          shown = narrow;
        }
        const bool written = y >= c.first_row && y < c.end_row;
        const unsigned source =
            static_cast<unsigned>((static_cast<long long>(y) * 200 / c.height) * 320 +
                                  static_cast<long long>(x) * 320 / c.width);
        const uint32_t full = colour_of(picture[source]);
        const uint32_t expected = !written ? (c.bytes_per_pixel == 4 ? 0xEEEEEEEEu : 0xEEEEu)
                                  : c.bytes_per_pixel == 4 ? full
                                                           : (full & 0xFFFFu);
        ASSERT_EQ(shown, expected)
            << c.width << "x" << c.height << " at (" << x << ", " << y << ")";
      }
    }
  }
}

}  // namespace
