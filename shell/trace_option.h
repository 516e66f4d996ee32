// The wire trace the user asked for: --trace FILE (or --trace=FILE) on the command line, or
// else the file that KAVELLA_TRACE names. Every transfer's bytes are appended to it, and a
// write that fails is told once the transfers are over.
#pragma once

// Opens the file of the command line in force (or, without --trace, the variable's) for
// appending. False after one line on standard error that names the file and the cause; the
// full screen then ends with 1 before it takes the screen, a shell command with its status for
// file trouble. True when none was asked for.
[[nodiscard]] bool OpenRequestedTrace();

// One line on standard error when a write to the trace file has failed since the last call
// ("cannot write the trace file PATH: REASON; ..."), nothing otherwise. Called once the port is
// closed, so that the trace has been written: by a shell command at its end, and by the full
// screen once it has given the terminal back, never over its own screen.
void TellTraceWriteFailure();
