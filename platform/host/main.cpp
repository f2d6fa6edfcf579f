// The program on the host: the system has split the arguments already, and signals
// stand in for the PC's Ctrl+Break.

#include "../../viewer/viewer.h"
#include "console_colours.h"
#include "options.h"
#include "signals.h"

int main(int argc, char** argv) {
  host_signals_start();
  int exit_code = 0;
  if (!host_options_answer(argc, argv, &exit_code)) {
    exit_code = viewer_run(static_cast<unsigned>(argc - 1), argv + 1);
  }
  console_colours_restore();
  return exit_code;
}
