#ifndef QUARVEL_VIEWER_VIEWER_H
#define QUARVEL_VIEWER_VIEWER_H

// The program's exit codes.
const int exit_ok = 0;
const int exit_failure = 1;
const int exit_break = 255;

// Runs the program on arguments the system has already split; returns the exit code.
int viewer_run(unsigned count, const char* const* arguments);

// Runs the program on a raw command tail, split by the program's own rule.
int viewer_run_command_tail(const char* tail, unsigned length);

#endif
