#ifndef QUARVEL_PLATFORM_COMMON_NAME_CHARACTERS_H
#define QUARVEL_PLATFORM_COMMON_NAME_CHARACTERS_H

// Which of a file name's Unicode characters must not be shown as themselves, for every
// backend that shows names as Unicode.

// True for the characters a name shows as \xNN bytes instead: the C0 and C1 controls, which
// terminals obey, and the invisible format characters, among them the bidirectional ones,
// which reorder or hide what follows, so that a name could read as another.
bool is_hidden_character(unsigned code_point);

#endif
