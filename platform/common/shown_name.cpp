/*
 * Walks a UTF-8 name one piece at a time, each valid visible character kept and every other byte
 * spelled \xNN, and writes the pieces back out as UTF-8. shown_name_title first measures the whole
 * shown name; when it exceeds the room, it writes the ellipsis and drops pieces from the front
 * until the rest fits, so the name's end survives.
 */
#include "shown_name.h"

#include "escaped_byte.h"
#include "name_characters.h"
#include "utf8.h"

namespace {

const char ellipsis[] = "\xE2\x80\xA6";
const unsigned ellipsis_length = sizeof ellipsis - 1;

// How many bytes of UTF-8 the shown name takes.
unsigned shown_utf8_length(const unsigned char* name, unsigned length) {
  unsigned total = 0;
  while (length != 0) {
    const ShownPiece piece = next_shown_piece(name, length);
    // Scratch space only; just the byte count is used.
    char spelled[4];
    total += shown_piece_utf8(piece, spelled);
    name += piece.taken;
    length -= piece.taken;
  }
  return total;
}

}  // namespace

ShownPiece next_shown_piece(const unsigned char* name, unsigned length) {
  ShownPiece piece = {0, 0, {0, 0, 0, 0}};
  unsigned code_point = 0;
  // A result of 0 means the bytes start no valid character.
  const unsigned taken = decode_utf8(name, length, &code_point);
  if (taken != 0 && !is_hidden_character(code_point)) {
    piece.taken = taken;
    piece.length = 1;
    piece.text[0] = code_point;
    return piece;
  }
  // Byte by byte: the rest of a hidden character's bytes are no valid start either.
  char spelled[escaped_byte_length];
  // Only this one byte is used up, so each following byte gets its own try.
  spell_escaped_byte(name[0], spelled);
  piece.taken = 1;
  piece.length = escaped_byte_length;
  for (unsigned i = 0; i < escaped_byte_length; ++i) piece.text[i] = spelled[i];
  return piece;
}

unsigned shown_piece_utf8(const ShownPiece& piece, char out[4]) {
  // A length of 1 holds a code point to encode; a length of 4 holds the ASCII characters of \xNN,
  // one byte each.
  if (piece.length == 1) return encode_utf8(piece.text[0], out);
  for (unsigned i = 0; i < piece.length; ++i) out[i] = static_cast<char>(piece.text[i]);
  return piece.length;
}

unsigned shown_name_title(const char* name, unsigned length, char* out, unsigned room) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
  unsigned left_to_show = shown_utf8_length(bytes, length);
  unsigned written = 0;
  if (left_to_show > room) {
    // Too little room even for the mark, so nothing is written.
    if (room < ellipsis_length) return 0;
    for (unsigned i = 0; i < ellipsis_length; ++i) out[i] = ellipsis[i];
    written = ellipsis_length;
    // The pieces at the start give way until the rest fits.
    while (left_to_show > room - written) {
      const ShownPiece piece = next_shown_piece(bytes, length);
      char spelled[4];
      left_to_show -= shown_piece_utf8(piece, spelled);
      bytes += piece.taken;
      length -= piece.taken;
    }
  }
  while (length != 0) {
    const ShownPiece piece = next_shown_piece(bytes, length);
    written += shown_piece_utf8(piece, out + written);
    bytes += piece.taken;
    length -= piece.taken;
  }
  return written;
}
