// The program's frame: the entry point's steps, StartUp and ShutDown.
#pragma once

// Steps 1 to 4 of the entry point: the real seams, the heap policy, the serial ports reset,
// the fault handlers and the exit procedures (the fatal-error report, then the close-down). A
// command line that cannot be used (a --port without its device) or a wire trace that cannot
// be opened is named on standard error instead, and the process ends at once with 1, before
// the ports or the screen are touched.
void EnterProgram(int argc, char** argv);

// False when there is no usable terminal: the cause is named on standard error and nothing of
// the terminal has been touched.
[[nodiscard]] bool StartUp();
void ShutDown();

// The whole program: EnterProgram, StartUp, MainLoop, ShutDown, then the normal end; gives
// main the exit code, 0 after Quit and 1 without a usable terminal. Ended from outside
// (EndOfProgram), it unwinds from the wait to here and shuts down as after Quit.
[[nodiscard]] int RunProgram(int argc, char** argv);
