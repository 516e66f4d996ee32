// The program's frame: the entry point's steps, StartUp, ShutDown and the program-wide
// switches that start-up sets.
#pragma once

// Steps 1 to 4 of the entry point: the real seams, the heap policy, the serial ports reset,
// the fault handlers and the fatal-error report as the exit procedure.
void EnterProgram(int argc, char** argv);

void StartUp();
void ShutDown();

// The whole program: EnterProgram, StartUp, MainLoop, ShutDown; gives the exit code.
int RunProgram(int argc, char** argv);
