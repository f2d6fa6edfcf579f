#ifndef QUARVEL_VIEWER_ARGUMENTS_H
#define QUARVEL_VIEWER_ARGUMENTS_H

struct Argument {
  const char* text;
  unsigned length;
};

// Splits a raw command tail: an argument is a maximal run of characters above 20h, so
// spaces, tabs and every control character separate, and quotes are ordinary characters.
// Returns how many arguments there are; *first is the first one (empty when there is none).
unsigned split_arguments(const char* tail, unsigned length, Argument* first);

#endif
