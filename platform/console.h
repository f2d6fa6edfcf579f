#ifndef QUARVEL_PLATFORM_CONSOLE_H
#define QUARVEL_PLATFORM_CONSOLE_H

// The text console: the screen the program's words appear on.

// Clears the console's window in the current colour and puts the cursor at its top-left.
void console_clear();

// Writes code page 437 text at the cursor in the current colour, going on in the next row at the
// window's edge.
void console_write(const char* text, unsigned length);

// Writes a file name as the system spells names. Bytes that are no text there, and characters that
// would not be seen as themselves (controls, invisible format characters), are shown as \xNN, so
// that no name can pass for another or send a terminal a command.
void console_write_file_name(const char* name, unsigned length);

// Moves the cursor to the start of the next row, scrolling the window up by one row at the bottom.
void console_end_line();

// Sets the foreground of the current colour (0..15), keeping the background and clearing blink.
void console_set_colour(unsigned char colour);

// True once after Ctrl+Break was pressed, then false until it is pressed again.
bool console_take_break();

#endif
