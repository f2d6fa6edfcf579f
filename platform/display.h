#ifndef QUARVEL_PLATFORM_DISPLAY_H
#define QUARVEL_PLATFORM_DISPLAY_H

// The picture: 320x200 pixels, each an index into the VGA's default 256-colour palette.

const unsigned display_width = 320;
const unsigned display_height = 200;
const unsigned display_pixel_count = display_width * display_height;

// Switches to the 320x200 picture, all black; false when there is nowhere to show one, or
// when Ctrl+Break cut the wait for one short.
bool display_graphics_mode();

// What the machine lacks when display_graphics_mode() found nowhere to show the picture: a
// few words of code page 437 that end the line saying so; returns their length.
unsigned display_missing(const char** words);

// Sets the pixel at offset (row * display_width + column) to a colour index.
void display_store(unsigned offset, unsigned char colour);

// Makes every pixel stored so far visible now. While the drawing runs, a platform may also
// show what is stored at its own pace (see keyboard_escape_pressed).
void display_flush();

// Leaves the picture for 80x25 text; the console starts over in its start-up colour.
void display_text_mode();

#endif
