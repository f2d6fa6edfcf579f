#ifndef QUARVEL_PLATFORM_COMMON_NAME_CHARACTERS_H
#define QUARVEL_PLATFORM_COMMON_NAME_CHARACTERS_H

// Which of a file name's Unicode characters must not be shown as themselves, for every
// backend that shows names as Unicode.

// True for the characters a name shows as \xNN bytes instead: the C0 and C1 controls, which
// terminals obey, and every character that may show as nothing (Unicode's
// Default_Ignorable_Code_Point: the bidirectional ones, which reorder what follows, the
// zero-width ones, the variation selectors...), so that no name can read as another.
bool is_hidden_character(unsigned code_point);

#endif
