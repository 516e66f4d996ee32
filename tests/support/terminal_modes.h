// The modes of a program's terminal that matter to the user's shell (input, output, local and
// control flags and the read counts), read on a descriptor of the test's own, for checking that
// a program gave its terminal back as it found it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <ostream>
#include <string>

namespace e2e {

struct TerminalModes {
  tcflag_t input = 0, output = 0, local = 0, control = 0;
  cc_t minimum = 0, time = 0;
  bool operator==(const TerminalModes&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TerminalModes& modes);

// The device of a process's terminal (its standard input), "" when it has none.
std::string TerminalOf(pid_t pid);
// The modes of that device. The pseudo-terminal of a VtermHarness keeps them while the harness
// holds its other side, also after the program has gone. False when it cannot be read.
bool ReadTerminalModes(const std::string& device, TerminalModes& modes);
// The modes of the harness's terminal before any program changed them: those a program that
// leaves them alone finds.
TerminalModes ModesOfAFreshTerminal();

}  // namespace e2e
