// The picture in a desktop window through SDL2. Where the window has a surface of its own
// (X11), the picture is stretched straight into it and sent a band at a time, with Esc
// looked for between the bands: a window on an 8K screen takes long to send whole. That
// also starts four times faster than OpenGL drawn in software and needs a ninth of the
// memory. Where it has none (Wayland), SDL's first renderer that can draw there shows the
// picture as a texture.

#include <SDL.h>
#include <stdlib.h>
#include <string.h>

#include "../../common/palette.h"
#include "../../common/window_title.h"
#include "../../display.h"
#include "../file_progress.h"
#include "../key_events.h"
#include "../screen.h"
#include "display_probe.h"
#include "library_noise.h"
#include "native_window.h"
#include "picture_scaler.h"

namespace {

struct Window {
  SDL_Window* window;
  // The window's own surface, or else a renderer and its texture.
  bool on_surface;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  // Each colour index as a pixel of the surface's format, and that format.
  Uint32 surface_format;
  uint32_t colours[256];
  // What to sleep on for the window's events, or -1.
  int event_descriptor;
  // The window's close button was pressed: a quit that follows is the user's.
  bool closed_by_user;
  double refresh_interval;
  const unsigned char* picture;
  char shown_title[window_title_room];
};

Window window = {nullptr, false, nullptr, nullptr, 0, {}, -1, false, 1.0 / 60, nullptr, {}};

// Pixels sent to the window at once: small enough that a band of an 8K screen's window
// goes out in a few milliseconds, large enough that an ordinary window goes in one.
const long long band_pixels = 1 << 20;

// The desktop's own displays only, those the environment names and that answer: with
// them out of reach SDL would otherwise settle for an invisible offscreen window, or wait
// for ever on a silent one, and the terminal could not take over. X first where both
// are, unless the user's SDL_VIDEODRIVER puts Wayland first.
const char* desktop_video_drivers(const HostDesktop& desktop) {
  const bool x11 = desktop.x11;
  const bool wayland = desktop.wayland;
  const char* preferred = getenv("SDL_VIDEODRIVER");
  const bool wayland_first =
      preferred != nullptr && strncmp(preferred, "wayland", sizeof "wayland" - 1) == 0;
  if (x11 && wayland) return wayland_first ? "wayland,x11" : "x11,wayland";
  return x11 ? "x11" : wayland ? "wayland" : nullptr;
}

bool on_wayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && strcmp(driver, "wayland") == 0;
}

[[noreturn]] void connection_lost();

// The largest whole scale that leaves a margin on the desktop, and at least 1.
int window_scale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 3;
  const int across = usable.w * 9 / 10 / static_cast<int>(display_width);
  const int down = usable.h * 9 / 10 / static_cast<int>(display_height);
  const int scale = across < down ? across : down;
  return scale < 1 ? 1 : scale;
}

void find_refresh_interval() {
  SDL_DisplayMode mode;
  const int shown_on = SDL_GetWindowDisplayIndex(window.window);
  window.refresh_interval = 1.0 / 60;
  if (SDL_GetCurrentDisplayMode(shown_on < 0 ? 0 : shown_on, &mode) == 0 && mode.refresh_rate > 0) {
    window.refresh_interval = 1.0 / mode.refresh_rate;
  }
}

void set_title(bool drawing) {
  char title[sizeof window.shown_title];
  const char* name = file_progress_name();
  const double progress = file_progress_fraction();
  const int percent = drawing && progress >= 0 ? static_cast<int>(progress * 100) : -1;
  const unsigned length =
      window_title(name, static_cast<unsigned>(strlen(name)), percent, title, sizeof title - 1);
  title[length] = 0;
  if (strcmp(title, window.shown_title) == 0) return;
  memcpy(window.shown_title, title, sizeof title);
  SDL_SetWindowTitle(window.window, title);
}

// Esc, or the window closed, waits to be taken: the rest of a frame is not worth sending.
bool stop_waiting() {
  SDL_PumpEvents();
  SDL_Event events[16];
  const int count = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_QUIT, SDL_KEYDOWN);
  for (int i = 0; i < count; ++i) {
    if (events[i].type == SDL_QUIT) return true;
    if (events[i].type == SDL_KEYDOWN && events[i].key.keysym.sym == SDLK_ESCAPE) return true;
    if (events[i].type == SDL_WINDOWEVENT && events[i].window.event == SDL_WINDOWEVENT_CLOSE) {
      return true;
    }
  }
  return false;
}

void draw_on_surface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window.window);
  if (surface == nullptr) return;
  if (surface->format->format != window.surface_format) {
    window.surface_format = surface->format->format;
    for (unsigned i = 0; i < 256; ++i) {
      window.colours[i] =
          SDL_MapRGB(surface->format, vga_palette[i][0], vga_palette[i][1], vga_palette[i][2]);
    }
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const ScaledWindow scaled = {static_cast<unsigned char*>(surface->pixels), surface->pitch,
                               surface->w, surface->h, surface->format->BytesPerPixel};
  const long long wide = surface->w > 0 ? surface->w : 1;
  const int band_rows = static_cast<int>(band_pixels / wide > 0 ? band_pixels / wide : 1);
  for (int first = 0; first < surface->h; first += band_rows) {
    const int end = first + band_rows < surface->h ? first + band_rows : surface->h;
    scale_picture_rows(window.picture, window.colours, scaled, first, end);
    const SDL_Rect band = {0, first, surface->w, end - first};
    SDL_UpdateWindowSurfaceRects(window.window, &band, 1);
    if (end < surface->h && stop_waiting()) break;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void draw_picture() {
  if (window.on_surface) {
    draw_on_surface();
    return;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(window.texture, nullptr, &pixels, &pitch) != 0) return;
  for (unsigned row = 0; row < display_height; ++row) {
    Uint32* line = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(pixels) + row * pitch);
    const unsigned char* colours = window.picture + row * display_width;
    for (unsigned column = 0; column < display_width; ++column) {
      const unsigned char* rgb = vga_palette[colours[column]];
      line[column] = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
  }
  SDL_UnlockTexture(window.texture);
  // The whole client area, stretched with no border: nearest neighbour keeps pixels sharp.
  SDL_RenderCopy(window.renderer, window.texture, nullptr, nullptr);
  SDL_RenderPresent(window.renderer);
}

bool is_modifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

void take_key_down(const SDL_KeyboardEvent& key) {
  const bool control = (key.keysym.mod & KMOD_CTRL) != 0;
  if (control && (key.keysym.sym == SDLK_c || key.keysym.sym == SDLK_PAUSE)) {
    host_key_break();
    return;
  }
  if (key.keysym.sym == SDLK_ESCAPE) host_key_escape(true);
  if (!is_modifier(key.keysym.sym)) host_key_stroke();
}

void take_event(const SDL_Event& event, bool* exposed) {
  switch (event.type) {
    case SDL_KEYDOWN:
      take_key_down(event.key);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_ESCAPE) host_key_escape(false);
      break;
    case SDL_QUIT:
      // SDL's Wayland driver says a broken connection only so: a quit without the window's
      // close before it.
      if (!window.closed_by_user && on_wayland()) connection_lost();
      host_key_close();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        window.closed_by_user = true;
        host_key_close();
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        *exposed = true;
      }
      break;
    default:
      break;
  }
}

// The window's own surface, in 16 or 32 bits a pixel, which the scaler writes.
bool has_surface_to_draw_on() {
  const SDL_Surface* surface = SDL_GetWindowSurface(window.window);
  if (surface == nullptr) return false;
  window.surface_format = 0;
  const int bytes = surface->format->BytesPerPixel;
  return bytes == 2 || bytes == 4;
}

// Ctrl+C while the desktop was asked ends the run whatever else fails.
HostScreenOpen unavailable(const HostDesktop& desktop) {
  return desktop.interrupted ? host_screen_interrupted : host_screen_unavailable;
}

// Printable ASCII of at most room - 1 characters: SDL's words go into the program's line.
void copy_printable(const char* from, char* to, unsigned room) {
  unsigned length = 0;
  for (; from[length] != 0 && length + 1 < room; ++length) {
    const char c = from[length];
    to[length] = c >= ' ' && c <= '~' ? c : '?';
  }
  to[length] = 0;
}

// SDL could not make the window although the display answered: what SDL says is the cause.
HostScreenOpen cannot_make_window(const HostDesktop& desktop) {
  char lacks[200] = "the window could not be made: ";
  const unsigned said = static_cast<unsigned>(strlen(lacks));
  copy_printable(SDL_GetError(), lacks + said, sizeof lacks - said);
  if (window.texture != nullptr) SDL_DestroyTexture(window.texture);
  if (window.renderer != nullptr) SDL_DestroyRenderer(window.renderer);
  if (window.window != nullptr) SDL_DestroyWindow(window.window);
  window.texture = nullptr;
  window.renderer = nullptr;
  window.window = nullptr;
  SDL_Quit();
  library_noise_release();
  host_screen_lacks(lacks);
  return unavailable(desktop);
}

// The display server went away under the window.
[[noreturn]] void connection_lost() {
  library_noise_release();
  const bool wayland = on_wayland();
  const char* name = getenv(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
  char shown[64];
  copy_printable(name != nullptr ? name : "", shown, sizeof shown);
  char words[160];
  snprintf(words, sizeof words, "the connection to the %s %s broke",
           wayland ? "Wayland server" : "X server", shown);
  host_screen_lost(words);
}

HostScreenOpen open_window(const unsigned char* picture) {
  const HostDesktop desktop = host_ask_desktop();
  const char* drivers = desktop_video_drivers(desktop);
  if (drivers == nullptr) {
    if (!desktop.interrupted) host_screen_lacks(desktop.lacks);
    return unavailable(desktop);
  }
  // Over a user's SDL_VIDEODRIVER too: SDL must not be handed a server the probe found
  // it cannot use.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers, SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The software renderer draws into the window's surface; left to itself, SDL would put
  // that surface in an OpenGL texture, which takes longer to start and far more memory.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A screen whose default colours SDL cannot draw in (a deep colour screen's 30 bits)
  // may have another visual it can; SDL 2 takes it from its environment only, and a
  // user's own choice stays.
  if (desktop.x_visual != 0) {
    char visual[24];
    snprintf(visual, sizeof visual, "0x%lx", desktop.x_visual);
    setenv("SDL_VIDEO_X11_VISUALID", visual, 0);
  }
  library_noise_hold();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return cannot_make_window(desktop);
  const int scale = window_scale();
  window.picture = picture;
  window.shown_title[0] = 0;
  window.window = SDL_CreateWindow("QUARVEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   static_cast<int>(display_width) * scale,
                                   static_cast<int>(display_height) * scale, SDL_WINDOW_RESIZABLE);
  window.on_surface = window.window != nullptr && has_surface_to_draw_on();
  if (window.window != nullptr && !window.on_surface) {
    // No surface of its own (Wayland): any renderer that draws there.
    window.renderer = SDL_CreateRenderer(window.window, -1, 0);
    if (window.renderer != nullptr) {
      window.texture =
          SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                            display_width, display_height);
    }
  }
  if (!window.on_surface && window.texture == nullptr) return cannot_make_window(desktop);
  native_window_watch_connection(connection_lost);
  window.closed_by_user = false;
  find_refresh_interval();
  set_title(true);
  if (!native_window_black(window.window, &window.event_descriptor)) draw_picture();
  return host_screen_opened;
}

void present(bool drawing) {
  set_title(drawing);
  draw_picture();
}

void pump_events() {
  SDL_Event event;
  bool exposed = false;
  while (SDL_PollEvent(&event)) take_event(event, &exposed);
  if (!exposed) return;
  draw_picture();
  // Events read meanwhile are taken now: the caller may sleep on the connection next.
  while (SDL_PollEvent(&event)) take_event(event, &exposed);
}

int event_descriptor() { return window.event_descriptor; }

void close_window() {
  // Gone from the screen first; what is freed after takes a while for a large window.
  SDL_HideWindow(window.window);
  if (window.texture != nullptr) SDL_DestroyTexture(window.texture);
  if (window.renderer != nullptr) SDL_DestroyRenderer(window.renderer);
  SDL_DestroyWindow(window.window);
  window.texture = nullptr;
  window.renderer = nullptr;
  window.window = nullptr;
  SDL_Quit();
  library_noise_release();
}

double frame_interval() { return window.refresh_interval; }

}  // namespace

const HostScreen host_window_screen = {
    open_window,      present,      pump_events,    nullptr,
    event_descriptor, close_window, frame_interval, host_desktop_stop_asking};
