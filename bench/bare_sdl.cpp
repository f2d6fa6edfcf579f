// The reference for start-up and memory: the least an SDL2 program does to show a
// one-screen raw file in a 960x600 window with SDL's software renderer and wait for a key.

#include <SDL.h>
#include <stdio.h>

extern const unsigned char host_palette[256][3];

namespace {

int failed(const char* what) {
  fprintf(stderr, "bare_sdl: %s: %s\n", what, SDL_GetError());
  return 1;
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
    const unsigned char* rgb = host_palette[file_bytes[2 * i + 1]];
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
  SDL_Event event;
  for (;;) {
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    do {
      if (!SDL_WaitEvent(&event)) return failed("SDL_WaitEvent");
      if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    } while (event.type != SDL_WINDOWEVENT);
  }
}
