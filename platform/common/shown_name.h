#ifndef QUARVEL_PLATFORM_COMMON_SHOWN_NAME_H
#define QUARVEL_PLATFORM_COMMON_SHOWN_NAME_H

// A file name in UTF-8 (as Linux and the browser hand it over, and WTF-8 on Windows) as a
// person is shown it, in messages and titles alike: each character that is valid and
// visible as itself, and \xNN for each byte of the rest (bytes that start no valid
// character, and the characters is_hidden_character names), so that no name can pass for
// another or send a terminal a command.

// One step through a name: one character shown as itself, or one byte as \xNN.
struct ShownPiece {
  unsigned taken;    // how many of the name's bytes it stands for, 1 to 4
  unsigned length;   // how many characters it shows: 1, or 4 for \xNN
  unsigned text[4];  // the characters shown, as Unicode code points
};

// The piece at the start of the name's bytes; length is at least 1.
ShownPiece next_shown_piece(const unsigned char* name, unsigned length);

// Writes the piece's characters as UTF-8 into out; returns the bytes written, 1 to 4.
unsigned shown_piece_utf8(const ShownPiece& piece, char out[4]);

// Writes the shown name as UTF-8 into out, in at most room bytes, with no terminating zero;
// returns the bytes written. A name too long for the room keeps its end, the file's own
// name, and marks the cut with "…"; no character or \xNN is cut in two.
unsigned shown_name_title(const char* name, unsigned length, char* out, unsigned room);

#endif
