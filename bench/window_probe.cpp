// Launches a windowed program on an X server and times what a user sees, from the X
// server's own events rather than by polling: the window appearing, its picture matching
// a raw file (checked on every damage report), the title dropping its percentage when
// the drawing ends, the process at rest while the picture is held, and Esc closing it.
//
//   window_probe [--picture RAW] [--wait-drawn] [--hold SECONDS] -- COMMAND ARGUMENTS...
//
// Prints one "name value" line per figure.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "../platform/common/palette.h"

namespace {

const int picture_width = 320;
const int picture_height = 200;
const int picture_pixels = picture_width * picture_height;

Display* display = nullptr;
int damage_event_base = 0;
Atom net_wm_name = None;
Atom utf8_string = None;
pid_t child = -1;
double launched = 0;

// Every top-level window the program makes is followed; the one it last mapped is the
// one watched, as a library may map and destroy a window of its own first.
struct Followed {
  Window window;
  Damage damage;
};
Followed followed[16];
int followed_count = 0;
Window watched = None;
double mapped_at = -1;
bool escape_sent = false;
bool gone = false;
double drawn_at = -1;
double visible_at = -1;
double key_at = -1;

bool want_picture = false;
unsigned picture_rgb[picture_pixels];

[[noreturn]] void fail(const char* why) {
  fprintf(stderr, "window_probe: %s\n", why);
  if (child > 0) kill(child, SIGKILL);
  exit(1);
}

double now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// A window may vanish between an event and the request that follows it.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

void load_picture(const char* name) {
  FILE* file = fopen(name, "rb");
  if (file == nullptr) fail("cannot read the picture's file");
  unsigned char colours[picture_pixels] = {};
  unsigned char pair[2];
  for (unsigned position = 0; fread(pair, 1, 2, file) == 2;) {
    colours[position] = pair[1];
    position = position + 1 == picture_pixels ? 0 : position + 1;
  }
  fclose(file);
  for (int i = 0; i < picture_pixels; ++i) {
    const unsigned char* rgb = vga_palette[colours[i]];
    picture_rgb[i] = static_cast<unsigned>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
  }
  want_picture = true;
}

// The pixel as 0xRRGGBB; read straight from the image in the server's usual 32-bit layout.
unsigned pixel_at(const XImage* image, int x, int y) {
  if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->blue_mask == 0xFF &&
      image->byte_order == LSBFirst) {
    const char* row = image->data + static_cast<long>(y) * image->bytes_per_line;
    unsigned pixel;
    memcpy(&pixel, row + 4 * x, 4);
    return pixel & 0xFFFFFF;
  }
  return static_cast<unsigned>(XGetPixel(const_cast<XImage*>(image), x, y)) & 0xFFFFFF;
}

// True when the window's rows from first on show the picture scaled to fill the window.
bool rows_show_picture(int first, int width, int height) {
  XImage* image = XGetImage(display, watched, 0, first, static_cast<unsigned>(width),
                            static_cast<unsigned>(height - first), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool same = true;
  for (int y = first; y < height && same; ++y) {
    const unsigned* row = picture_rgb + y * picture_height / height * picture_width;
    for (int x = 0; x < width && same; ++x) {
      same = pixel_at(image, x, y - first) == row[x * picture_width / width];
    }
  }
  XDestroyImage(image);
  return same;
}

// True when every pixel of the window shows the picture. The last row is checked first,
// so that a frame on the way costs the probe little.
bool window_shows_picture() {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, watched, &attributes)) return false;
  const int width = attributes.width;
  const int height = attributes.height;
  return rows_show_picture(height - 1, width, height) && rows_show_picture(0, width, height);
}

void read_title(Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* text = nullptr;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8_string, &type, &format,
                         &count, &after, &text) != Success ||
      text == nullptr) {
    return;
  }
  // The title names the file from the first frame on, with the drawing's progress while
  // it runs; the window's first title, before any frame, names only the program.
  const char* title = reinterpret_cast<char*>(text);
  const bool names_file = strstr(title, " - ") != nullptr;
  const bool progress = strchr(title, '%') != nullptr;
  if (names_file && !progress && drawn_at < 0) drawn_at = now_ms();
  XFree(text);
}

// Windows are seen coming and going through the root window, as the program may map one
// before the probe has had time to follow it.
void follow(Window window) {
  if (followed_count == sizeof followed / sizeof followed[0]) return;
  XSelectInput(display, window, PropertyChangeMask | KeyPressMask);
  followed[followed_count++] = {window, XDamageCreate(display, window, XDamageReportNonEmpty)};
  XSync(display, False);
  read_title(window);
}

// Checks the watched window's picture; drawn before its damage was followed or after.
void check_picture() {
  if (!want_picture || visible_at >= 0 || watched == None) return;
  const double asked = now_ms();
  if (window_shows_picture()) visible_at = asked;
}

void take_event(const XEvent& event) {
  const Window root = DefaultRootWindow(display);
  if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
      !event.xcreatewindow.override_redirect) {
    follow(event.xcreatewindow.window);
  } else if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
    watched = event.xmap.window;
    mapped_at = now_ms();
    check_picture();
  } else if ((event.type == UnmapNotify && event.xunmap.event == root &&
              event.xunmap.window == watched) ||
             (event.type == DestroyNotify && event.xdestroywindow.event == root &&
              event.xdestroywindow.window == watched)) {
    if (escape_sent) gone = true;
    watched = None;
  } else if (event.type == PropertyNotify) {
    read_title(event.xproperty.window);
  } else if (event.type == KeyPress && event.xkey.window == watched && key_at < 0) {
    key_at = now_ms();
  } else if (event.type == damage_event_base + XDamageNotify) {
    const XDamageNotifyEvent& damaged = reinterpret_cast<const XDamageNotifyEvent&>(event);
    XDamageSubtract(display, damaged.damage, None, None);
    if (damaged.drawable == watched) check_picture();
  }
}

// The program's exit code once it has ended, else -1.
int exit_code = -1;

bool child_exited() {
  int status = 0;
  if (child <= 0 || waitpid(child, &status, WNOHANG) != child) return child <= 0;
  child = -1;
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// Takes events until done() holds or the time runs out.
template <typename Done>
bool wait_for(Done done, double timeout_ms) {
  const double until = now_ms() + timeout_ms;
  const int connection = ConnectionNumber(display);
  while (!done()) {
    while (XPending(display) != 0 && !done()) {
      XEvent event;
      XNextEvent(display, &event);
      take_event(event);
    }
    if (done()) break;
    if (!escape_sent && child_exited()) {
      fprintf(stderr, "window_probe: the program ended early, with exit code %d\n", exit_code);
      exit(1);
    }
    const double left = until - now_ms();
    if (left <= 0) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(connection, &readable);
    struct timeval wait = {0, static_cast<long>((left < 20 ? left : 20) * 1000)};
    select(connection + 1, &readable, nullptr, nullptr, &wait);
  }
  return true;
}

void launch(char** command) {
  launched = now_ms();
  child = fork();
  if (child < 0) fail("cannot fork");
  if (child == 0) {
    // Its own session, so that no terminal of ours is written to; what it says on
    // standard error is kept for the report of a failed run.
    setsid();
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    execvp(command[0], command);
    _exit(127);
  }
}

// CPU time in nanoseconds and voluntary context switches, summed over the process's threads.
void process_rest(unsigned long long* cpu_ns, unsigned long long* switches) {
  *cpu_ns = 0;
  *switches = 0;
  char path[512];
  snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(child));
  DIR* tasks = opendir(path);
  if (tasks == nullptr) return;
  while (struct dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    snprintf(path, sizeof path, "/proc/%d/task/%s/schedstat", static_cast<int>(child),
             task->d_name);
    if (FILE* file = fopen(path, "r")) {
      unsigned long long ns = 0;
      if (fscanf(file, "%llu", &ns) == 1) *cpu_ns += ns;
      fclose(file);
    }
    snprintf(path, sizeof path, "/proc/%d/task/%s/status", static_cast<int>(child), task->d_name);
    if (FILE* file = fopen(path, "r")) {
      char line[256];
      unsigned long long count = 0;
      while (fgets(line, sizeof line, file)) {
        if (sscanf(line, "voluntary_ctxt_switches: %llu", &count) == 1) *switches += count;
      }
      fclose(file);
    }
  }
  closedir(tasks);
}

unsigned long long peak_resident_kib() {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(child));
  FILE* file = fopen(path, "r");
  if (file == nullptr) return 0;
  char line[256];
  unsigned long long kib = 0;
  while (fgets(line, sizeof line, file)) sscanf(line, "VmHWM: %llu", &kib);
  fclose(file);
  return kib;
}

// Sends Esc as a user's key press to the focused window; returns xdotool's process, which
// is left to run so that the key's events are seen as they come.
pid_t press_escape() {
  XSetInputFocus(display, watched, RevertToParent, CurrentTime);
  XSync(display, False);
  const pid_t xdotool = fork();
  if (xdotool == 0) {
    execlp("xdotool", "xdotool", "key", "Escape", static_cast<char*>(nullptr));
    _exit(127);
  }
  return xdotool;
}

}  // namespace

int main(int argc, char** argv) {
  double hold_seconds = 0;
  bool wait_drawn = false;
  int first = 1;
  for (; first < argc && strcmp(argv[first], "--") != 0; ++first) {
    if (strcmp(argv[first], "--picture") == 0 && first + 1 < argc) {
      load_picture(argv[++first]);
    } else if (strcmp(argv[first], "--hold") == 0 && first + 1 < argc) {
      hold_seconds = atof(argv[++first]);
    } else if (strcmp(argv[first], "--wait-drawn") == 0) {
      wait_drawn = true;
    } else {
      fail("usage: window_probe [--picture RAW] [--wait-drawn] [--hold SECONDS] -- COMMAND...");
    }
  }
  if (first + 1 >= argc) fail("no command given");
  display = XOpenDisplay(nullptr);
  if (display == nullptr) fail("cannot open the display");
  int damage_error_base = 0;
  if (!XDamageQueryExtension(display, &damage_event_base, &damage_error_base)) {
    fail("the X server has no DAMAGE extension");
  }
  int major = 1, minor = 1;
  XDamageQueryVersion(display, &major, &minor);
  XSetErrorHandler(ignore_errors);
  net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  utf8_string = XInternAtom(display, "UTF8_STRING", False);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  launch(argv + first + 1);
  if (want_picture) {
    if (!wait_for([] { return visible_at >= 0; }, 10000)) fail("the picture never showed");
    printf("visible_ms %.2f\n", visible_at - launched);
  }
  if (wait_drawn) {
    if (!wait_for([] { return drawn_at >= 0; }, 60000)) fail("the drawing never ended");
    printf("drawn_ms %.2f\n", drawn_at - launched);
  }
  // The window is there (a busy machine may take a while), and whatever start-up left to
  // do is over, before the rest is measured.
  wait_for([] { return watched != None; }, 10000);
  wait_for([] { return false; }, 100);
  if (watched == None) fail("no window is shown");
  printf("mapped_ms %.2f\n", mapped_at - launched);
  if (hold_seconds > 0) {
    unsigned long long cpu_before = 0, switches_before = 0, cpu_after = 0, switches_after = 0;
    process_rest(&cpu_before, &switches_before);
    const double start = now_ms();
    wait_for([] { return false; }, hold_seconds * 1000);
    process_rest(&cpu_after, &switches_after);
    const double elapsed_ms = now_ms() - start;
    printf("held_cpu_percent %.3f\n",
           static_cast<double>(cpu_after - cpu_before) / 1e4 / elapsed_ms);
    printf("held_wakeups %llu\n", switches_after - switches_before);
  }
  printf("peak_rss_kib %llu\n", peak_resident_kib());
  const double xdotool_started = now_ms();
  escape_sent = true;
  const pid_t xdotool = press_escape();
  if (!wait_for([] { return gone; }, 5000)) fail("the window stayed after Esc");
  const double gone_at = now_ms();
  waitpid(xdotool, nullptr, 0);
  if (key_at >= 0) printf("escape_to_gone_ms %.2f\n", gone_at - key_at);
  printf("xdotool_to_gone_ms %.2f\n", gone_at - xdotool_started);
  const double exit_deadline = now_ms() + 5000;
  while (!child_exited() && now_ms() < exit_deadline) usleep(1000);
  if (child > 0) fail("the program did not end after its window closed");
  printf("exit_code %d\n", exit_code);
  return 0;
}
