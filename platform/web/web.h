#ifndef QUARVEL_PLATFORM_WEB_WEB_H
#define QUARVEL_PLATFORM_WEB_WEB_H

// What the web backend's parts share with each other and with the page's script; the
// viewer never sees it. The page provides the imports; the exports are its handles on the
// program.

#define WEB_IMPORT(name) __attribute__((import_module("env"), import_name(#name)))
#define WEB_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The console starts up in its start-up colour, as at each run's start.
void web_console_start();

// The console starts over in its start-up colour on a cleared screen, as after a mode set.
void web_console_reset();

// True once after Ctrl+Break or Ctrl+C was pressed during a run.
bool web_keyboard_take_break();

// Each run starts with no keys waiting and no file.
void web_keyboard_reset();

// The page's side. Those marked "suspends" wait for the browser: the module's call stack
// is saved while the page's event loop goes on, and put back when the wait is over.
extern "C" {
// The text screen's cells changed.
WEB_IMPORT(text_changed) void web_text_changed();
// The picture replaces the text screen, all black; its RGBA pixels are at the address,
// brought up to date by the export picture_pixels.
WEB_IMPORT(picture_shown) void web_picture_shown(const unsigned* pixels);
// Every pixel stored so far is to be seen now; no more come.
WEB_IMPORT(picture_done) void web_picture_done();
// The text screen replaces the picture.
WEB_IMPORT(text_shown) void web_text_shown();
// Opens the run's file and starts reading it; returns one of the page's open results (see
// file.cpp). Suspends.
WEB_IMPORT(file_open) int web_file_open();
// Copies the file's next bytes into the buffer; returns their count, 0 at the end, -1 when
// the read failed, or -2 when the browser refuses to read on a file that changed.
// Suspends.
WEB_IMPORT(file_read) int web_file_read(unsigned char* buffer, unsigned capacity);
// Returns once a key may have been pressed. Suspends.
WEB_IMPORT(key_wait) void web_key_wait();
}

#endif
