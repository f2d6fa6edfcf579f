// The reference for start-up and memory: the least an SDL2 program does to show a
// one-screen raw file in a 960x600 window with SDL's software renderer and wait for a key.

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <stdio.h>

#include "../platform/common/palette.h"

namespace {

int failed(const char* what) {
  fprintf(stderr, "bare_sdl: %s: %s\n", what, SDL_GetError());
  return 1;
}

// The X connection, to sleep on until events come. SDL_WaitEvent would do, but SDL 2.26
// can then send a wake-up to the window it is destroying at exit, and die of the X error.
int x_descriptor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

void wait_readable(int descriptor) {
  struct pollfd watched = {descriptor, POLLIN, 0};
  poll(&watched, 1, descriptor < 0 ? 10 : -1);
}

const int width = 320;
const int height = 200;
unsigned char file_bytes[width * height * 2];
Uint32 pixels[width * height];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  FILE* file = fopen(argv[1], "rb");
  if (file == nullptr) return 1;
  const size_t got = fread(file_bytes, 1, sizeof file_bytes, file);
  fclose(file);
  for (size_t i = 0; i < got / 2; ++i) {
    const unsigned char* rgb = vga_palette[file_bytes[2 * i + 1]];
    pixels[i] = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
  }
  // Without this SDL backs the software renderer's window with an OpenGL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return failed("SDL_Init");
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width * 3, height * 3, 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, width, height);
  if (texture == nullptr) return failed("the window");
  SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
  const int x_connection = x_descriptor(window);
  SDL_Event event;
  for (;;) {
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    bool exposed = false;
    while (!exposed) {
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) {
          SDL_Quit();
          return 0;
        }
        exposed = exposed || event.type == SDL_WINDOWEVENT;
      }
      if (!exposed) wait_readable(x_connection);
    }
  }
}
