#ifndef QUARVEL_PLATFORM_HOST_OPTIONS_H
#define QUARVEL_PLATFORM_HOST_OPTIONS_H

// The options a Linux user tries first, answered before the viewer runs: --help prints the
// usage (banner, empty line, usage line) and --version the banner, as plain text on
// standard output. They count only as the one argument: any other command line keeps the
// viewer's argument rule, and ./--help names a file.

// True when the arguments were such an option and it was answered; exit_code is then 0,
// or 1 when standard output could not take the answer.
bool host_options_answer(int argc, const char* const* argv, int* exit_code);

#endif
