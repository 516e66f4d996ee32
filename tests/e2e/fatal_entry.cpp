// A test entry, never shipped: starts the program as usual, then stops it as a window that
// found no memory would, so that the end-to-end tests see the fatal-error report and its
// exit code on a real terminal.
#include "app/program.h"
#include "host/run_time.h"

int main(int argc, char** argv) {
  EnterProgram(argc, argv);
  if (!StartUp()) host::Halt(1);
  host::FatalStop(230);
}
