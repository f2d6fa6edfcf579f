// The picture in a plain Win32 window: an 8-bit DIB in the VGA's palette, stretched by a
// whole factor with StretchDIBits, so every picture pixel is a square of whole device pixels
// (the process is per-monitor DPI aware).

#include "window.h"

#include <string.h>
#include <windows.h>

#include "../common/palette.h"
#include "../common/window_title.h"
#include "../display.h"
#include "key_state.h"
#include "wtf8.h"

namespace {

const wchar_t class_name[] = L"QUARVEL picture";
const DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

struct Bitmap {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

struct Window {
  HWND handle;
  int scale;
  const unsigned char* picture;
  const char* name;
  Bitmap bitmap;
  char shown_title[window_title_room];
  char16_t title_units[window_title_room + 1];
};

Window window;

void fill_bitmap() {
  BITMAPINFOHEADER& header = window.bitmap.header;
  header.biSize = sizeof header;
  header.biWidth = display_width;
  // Negative: the rows go from the top down, as the picture's do.
  header.biHeight = -static_cast<LONG>(display_height);
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  header.biClrUsed = 256;
  for (unsigned i = 0; i < 256; ++i) {
    window.bitmap.colours[i] = {vga_palette[i][2], vga_palette[i][1], vga_palette[i][0], 0};
  }
}

void paint(HDC device) {
  StretchDIBits(device, 0, 0, window.scale * static_cast<int>(display_width),
                window.scale * static_cast<int>(display_height), 0, 0, display_width,
                display_height, window.picture, reinterpret_cast<const BITMAPINFO*>(&window.bitmap),
                DIB_RGB_COLORS, SRCCOPY);
}

using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using DpiOfWindow = UINT(WINAPI*)(HWND);

// The window's outer size for a client area of the given size, at a monitor's DPI where
// the system can say (Windows 10 and later).
SIZE outer_size(int width, int height, UINT dpi) {
  RECT rect = {0, 0, width, height};
  static const AdjustForDpi adjust = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (adjust == nullptr || dpi == 0 || !adjust(&rect, window_style, FALSE, 0, dpi)) {
    AdjustWindowRectEx(&rect, window_style, FALSE, 0);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The largest whole scale at which the window, frame and all, fits the work area.
int scale_for(const RECT& work, UINT dpi) {
  int scale = 1;
  for (int larger = 2; larger < 64; ++larger) {
    const SIZE outer = outer_size(larger * static_cast<int>(display_width),
                                  larger * static_cast<int>(display_height), dpi);
    if (outer.cx > work.right - work.left || outer.cy > work.bottom - work.top) break;
    scale = larger;
  }
  return scale;
}

UINT monitor_dpi(HWND handle) {
  static const DpiOfWindow dpi_of = reinterpret_cast<DpiOfWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return dpi_of != nullptr && handle != nullptr ? dpi_of(handle) : 0;
}

// Sizes the window for the scale that fits a monitor's work area; places it in the middle
// of that area, or with its top-left at *corner.
void place_on(HMONITOR monitor, UINT dpi, const POINT* corner) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
  window.scale = scale_for(info.rcWork, dpi);
  const SIZE outer = outer_size(window.scale * static_cast<int>(display_width),
                                window.scale * static_cast<int>(display_height), dpi);
  int left = info.rcWork.left + (info.rcWork.right - info.rcWork.left - outer.cx) / 2;
  int top = info.rcWork.top + (info.rcWork.bottom - info.rcWork.top - outer.cy) / 2;
  if (corner != nullptr) left = corner->x, top = corner->y;
  SetWindowPos(window.handle, nullptr, left, top, outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

bool is_modifier(WPARAM key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

bool is_down(int key) { return GetKeyState(key) < 0; }

void take_key_down(WPARAM key, LPARAM details) {
  // Ctrl+Break arrives as VK_CANCEL; AltGr is Ctrl+Alt, and AltGr+C no Ctrl+C.
  if (key == VK_CANCEL || (key == 'C' && is_down(VK_CONTROL) && !is_down(VK_MENU))) {
    keys_break();
    return;
  }
  // An Esc that was already down when the window got it was meant for whatever ran before;
  // its repeats are keystrokes all the same.
  const bool repeat = (details & (1L << 30)) != 0;
  if (key == VK_ESCAPE && !repeat) keys_escape(true);
  if (!is_modifier(key)) keys_stroke();
}

LRESULT CALLBACK on_message(HWND handle, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_KEYDOWN:
      take_key_down(w, l);
      return 0;
    case WM_SYSKEYDOWN:
      take_key_down(w, l);
      break;  // Alt+F4 and the system menu stay the system's
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (w == VK_ESCAPE) keys_escape(false);
      break;
    case WM_CLOSE:
      // Works like Esc; the window goes with the process.
      keys_close();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint_info;
      paint(BeginPaint(handle, &paint_info));
      EndPaint(handle, &paint_info);
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved onto a monitor of another DPI: stays where the system suggests, at the whole
      // scale that fits there.
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      const POINT corner = {suggested->left, suggested->top};
      place_on(MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST), HIWORD(w), &corner);
      InvalidateRect(handle, nullptr, FALSE);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(handle, message, w, l);
}

void set_title(int percent) {
  char title[window_title_room];
  const unsigned length = window_title(window.name, static_cast<unsigned>(strlen(window.name)),
                                       percent, title, sizeof title - 1);
  title[length] = 0;
  if (strcmp(title, window.shown_title) == 0) return;
  memcpy(window.shown_title, title, length + 1);
  const unsigned units = utf16_from_wtf8(title, length, window.title_units);
  window.title_units[units] = 0;
  SetWindowTextW(window.handle, reinterpret_cast<const wchar_t*>(window.title_units));
}

}  // namespace

bool window_open(const unsigned char* picture, const char* name, int percent) {
  window.picture = picture;
  window.name = name;
  fill_bitmap();
  WNDCLASSEXW type = {};
  type.cbSize = sizeof type;
  type.lpfnWndProc = on_message;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  type.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  type.lpszClassName = class_name;
  if (RegisterClassExW(&type) == 0) return false;
  window.handle =
      CreateWindowExW(0, class_name, L"QUARVEL", window_style, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                      200, nullptr, nullptr, type.hInstance, nullptr);
  if (window.handle == nullptr) return false;
  // On the monitor of the window in front, the console the program was started from.
  const HWND front = GetForegroundWindow();
  const HMONITOR monitor = front != nullptr ? MonitorFromWindow(front, MONITOR_DEFAULTTOPRIMARY)
                                            : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  place_on(monitor, monitor_dpi(window.handle), nullptr);
  window.shown_title[0] = 1;
  set_title(percent);
  ShowWindow(window.handle, SW_SHOWNORMAL);
  SetForegroundWindow(window.handle);
  UpdateWindow(window.handle);
  return true;
}

void window_present(int percent) {
  set_title(percent);
  const HDC device = GetDC(window.handle);
  paint(device);
  ReleaseDC(window.handle, device);
}

void window_take_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

double window_frame_interval() {
  const HDC device = GetDC(window.handle);
  const int rate = GetDeviceCaps(device, VREFRESH);
  ReleaseDC(window.handle, device);
  // 0 and 1 mean the hardware's default; Wine says 0.
  return rate > 1 ? 1.0 / rate : 1.0 / 60;
}
