#ifndef QUARVEL_VIEWER_TEXTS_H
#define QUARVEL_VIEWER_TEXTS_H

// The program's words, in code page 437 (E1h is the sharp s).

struct Text {
  const char* bytes;
  unsigned length;
};

#define QUARVEL_TEXT(literal) \
  Text { literal, sizeof(literal) - 1 }

const Text banner_text =
    QUARVEL_TEXT("QUARVEL - raw data viewer for 320x200 VGA in 256 colours - version 0.8\xE1");
const Text usage_text = QUARVEL_TEXT("Usage QUARVEL IMAGE.RAW");
const Text break_text = QUARVEL_TEXT("^C");
const Text cannot_open_text = QUARVEL_TEXT("QUARVEL: cannot open ");
const Text not_found_text = QUARVEL_TEXT(": no such file or directory");
const Text is_directory_text = QUARVEL_TEXT(": it is a directory");
const Text access_denied_text = QUARVEL_TEXT(": permission denied");
const Text name_too_long_text = QUARVEL_TEXT(": the name is too long");
const Text open_failed_text = QUARVEL_TEXT(": the system could not open it");
const Text cannot_read_text = QUARVEL_TEXT("QUARVEL: cannot read ");
const Text read_failed_text = QUARVEL_TEXT(": input/output error");
// Before the system's own words for a failure.
const Text reason_separator_text = QUARVEL_TEXT(": ");
// Followed by what the platform lacks.
const Text nowhere_text = QUARVEL_TEXT("QUARVEL: nowhere to show the picture: ");

#undef QUARVEL_TEXT

#endif
