#ifndef QUARVEL_PLATFORM_WINDOWS_SYSTEM_WORDS_H
#define QUARVEL_PLATFORM_WINDOWS_SYSTEM_WORDS_H

// Windows words a failure in a sentence ("The device is not ready.\r\n"); the program says
// the reason after a colon, as the C library's words are on Linux ("the device is not
// ready"), in code page 437, the viewer's own.

// Writes the message's words into words, at most room - 1 bytes and a terminating zero: the
// first letter in lower case unless the word is an abbreviation ("I/O"), line breaks as
// spaces, without the closing full stop and spaces; a character code page 437 lacks as
// '?'. Returns their count.
unsigned system_words(const char16_t* message, unsigned length, char* words, unsigned room);

#endif
