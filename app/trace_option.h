// The wire trace the user asked for: --trace FILE (or --trace=FILE) on the command line, or
// else the file that KAVELLA_TRACE names. Every transfer's bytes are appended to it.
#pragma once

// Takes the option out of the arguments (so that the file's name is never read as one of the
// slash options) and opens the file for appending. False after one line on standard error
// that names the file and the cause, the option without a file or given twice; the program then
// ends with 1 before it takes the screen.
[[nodiscard]] bool OpenRequestedTrace(int& argc, char** argv);
