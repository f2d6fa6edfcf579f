/*
 * Maps RGB colours to terminal codes: either the 24-bit value tagged with terminal_rgb_flag, or
 * the xterm colour from 16 to 255 at the least squared distance. xterm_colour_rgb rebuilds each
 * candidate: 16 to 231 form a 6x6x6 cube, and 232 to 255 are greys.
 */
#include "terminal_colours.h"

namespace {

void xterm_colour_rgb(unsigned number, unsigned rgb[3]) {
  static const unsigned cube_levels[6] = {0, 95, 135, 175, 215, 255};
  if (number >= 232) {
    // Greys run from 8 in steps of 10: 232 gives 8, and 255 gives 238.
    rgb[0] = rgb[1] = rgb[2] = 8 + 10 * (number - 232);
    return;
  }
  // For example, 196 gives cube 180, with indices 5, 0 and 0, which is (255,0,0).
  const unsigned cube = number - 16;
  rgb[0] = cube_levels[cube / 36];
  rgb[1] = cube_levels[cube / 6 % 6];
  rgb[2] = cube_levels[cube % 6];
}

}  // namespace

unsigned terminal_rgb_code(const unsigned char rgb[3]) {
  return terminal_rgb_flag | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

unsigned terminal_nearest_of_256(const unsigned char rgb[3]) {
  unsigned best = 16;
  unsigned best_distance = ~0u;
  for (unsigned number = 16; number < 256; ++number) {
    unsigned candidate[3];
    xterm_colour_rgb(number, candidate);
    unsigned distance = 0;
    for (unsigned i = 0; i < 3; ++i) {
      const int difference = static_cast<int>(candidate[i]) - rgb[i];
      distance += static_cast<unsigned>(difference * difference);
    }
    if (distance < best_distance) best = number, best_distance = distance;
  }
  return best;
}
