// Writes the sample picture: one screen of raw data, 128000 bytes, whose colour bytes
// show the whole default palette as a 16x16 grid of tiles over a band of its grey and
// rainbow ramps, and whose first bytes of each pair count up so the data is not all
// picture.

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample FILE\n");
    return 2;
  }
  const int width = 320;
  const int height = 200;
  std::vector<unsigned char> bytes;
  bytes.reserve(width * height * 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int colour = 0;
      if (y < 160) {
        // A 16x16 grid of 20x10 tiles, index = row * 16 + column, with a black seam.
        const bool seam = x % 20 == 19 || y % 10 == 9;
        colour = seam ? 0 : (y / 10) * 16 + x / 20;
      } else {
        // The grey ramp (16..31) and the rainbow (32..55) stretched across.
        colour = y < 180 ? 16 + x * 16 / width : 32 + x * 24 / width;
      }
      bytes.push_back(static_cast<unsigned char>(x + y));
      bytes.push_back(static_cast<unsigned char>(colour));
    }
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
