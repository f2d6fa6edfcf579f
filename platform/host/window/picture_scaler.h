#ifndef QUARVEL_PLATFORM_HOST_WINDOW_PICTURE_SCALER_H
#define QUARVEL_PLATFORM_HOST_WINDOW_PICTURE_SCALER_H

// The 320x200 picture stretched over a window's pixels with nearest neighbour: window
// pixel (x, y) shows picture pixel (x * 320 / width, y * 200 / height), rounded down. The
// window is written a band of rows at a time, so that a large window can be sent in pieces
// with the keys read between.

#include <stdint.h>

struct ScaledWindow {
  // The window's pixels: rows of pitch bytes, each pixel bytes_per_pixel (2 or 4) wide.
  unsigned char* pixels;
  int pitch;
  int width;
  int height;
  int bytes_per_pixel;
};

// Writes rows first_row to end_row - 1 of the window from the picture (display_pixel_count
// colour indices), each index as its value in colours.
void scale_picture_rows(const unsigned char* picture, const uint32_t* colours,
                        const ScaledWindow& window, int first_row, int end_row);

#endif
