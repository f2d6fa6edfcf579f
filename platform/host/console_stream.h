#ifndef QUARVEL_PLATFORM_HOST_CONSOLE_STREAM_H
#define QUARVEL_PLATFORM_HOST_CONSOLE_STREAM_H

// Where the console's words go: the terminal the program was started from, reached through
// its controlling terminal so that redirecting standard output captures nothing; standard
// error where there is none.

// Its descriptor, opened on first use.
int console_stream_descriptor();

// True when it is no terminal at all (standard error a file or a pipe), or a dumb one
// (TERM=dumb): plain lines, with no colours or screen clearing.
bool console_stream_is_plain();

#endif
