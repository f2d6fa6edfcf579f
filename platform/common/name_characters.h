#ifndef QUARVEL_PLATFORM_COMMON_NAME_CHARACTERS_H
#define QUARVEL_PLATFORM_COMMON_NAME_CHARACTERS_H

// A file name's characters, for every backend that shows names as Unicode: how to read
// them from UTF-8, and which of them must not be shown as themselves. It needs no library,
// so that the bare WebAssembly build compiles it as the host does.

// Reads the character at the start of a name's UTF-8 bytes: returns how many bytes it takes
// (1 to 4) and sets *code_point, or returns 0 when the bytes start no valid character (a
// stray or cut sequence, an overlong form, a surrogate).
unsigned decode_utf8(const unsigned char* bytes, unsigned length, unsigned* code_point);

// True for the characters a name shows as \xNN bytes instead: the C0 and C1 controls, which
// terminals obey, and the invisible format characters, among them the bidirectional ones,
// which reorder or hide what follows, so that a name could read as another.
bool is_hidden_character(unsigned code_point);

#endif
