// The command line as the operating system passed it: the program's arguments joined into
// one tail, as DOS gave the characters after the program name, and the device that --port
// names for the configured serial port in this run, and the wire trace file --trace names. The
// words of both stay out of the tail, so that the characters of a path are never read as
// options.
#pragma once

#include <string>

namespace host {

struct CommandLine {
  std::string tail;        // the other arguments joined by single blanks, at most 127 characters
  std::string portDevice;  // the device --port named; empty without --port
  int comPort = 0;         // the COM port (1 to 4) that --port COMn named; 0 for a device
  std::string traceFile;   // the file --trace named; empty without --trace
  std::string problem;     // what is wrong with the arguments, for the user; empty when nothing
};

// Reads the arguments after the program name. "--port DEVICE" and "--port=DEVICE" name the
// device of the configured port; "--port COM1" to "COM4" (any case) the device that port stands
// for without --port. A --port without a device (none, an empty one, or one that begins with
// "-"), with a COM port other than 1 to 4, or given twice is a problem. "--trace FILE" and
// "--trace=FILE" name the wire trace file; without a file, or given twice, a problem.
CommandLine ReadCommandLine(int argc, char** argv);

// Reads the arguments and puts them in force, their problem included.
void SetCommandLine(int argc, char** argv);
std::string CommandTail();
// The device --port named, for whichever port the configuration names; empty without --port.
std::string CommandLinePort();
// The file --trace named; empty without --trace.
std::string CommandLineTrace();
// What is wrong with the arguments put in force; empty when nothing.
std::string CommandLineProblem();

}  // namespace host
