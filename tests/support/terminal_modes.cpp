/*
 * Reads a terminal's modes through its device name, on a descriptor apart from the program's, and
 * takes a baseline from an idle process to compare them with.
 */
#include "tests/support/terminal_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/vterm_harness.h"

namespace e2e {

std::ostream& operator<<(std::ostream& out, const TerminalModes& m) {
  return out << std::hex << "iflag " << m.input << " oflag " << m.output << " lflag " << m.local
             << " cflag " << m.control << " min " << int(m.minimum) << " time " << int(m.time)
             << std::dec;
}

std::string TerminalOf(pid_t pid) {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/0", error);
  return error ? "" : path.string();
}

bool ReadTerminalModes(const std::string& device, TerminalModes& modes) {
  // O_NOCTTY keeps the device from becoming the test's controlling terminal.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios t{};
  const bool read = fd >= 0 && tcgetattr(fd, &t) == 0;
  if (fd >= 0) close(fd);
  // A failed read leaves the caller's modes as they were.
  if (read) modes = {t.c_iflag, t.c_oflag, t.c_lflag, t.c_cflag, t.c_cc[VMIN], t.c_cc[VTIME]};
  return read;
}

// sleep leaves the modes alone and lives long enough for its standard input to be looked up. If
// the harness does not start, the result is all zeros.
TerminalModes ModesOfAFreshTerminal() {
  LaunchOptions options;
  options.program = "/bin/sleep";
  options.arguments = {"5"};
  VtermHarness idle(options);
  TerminalModes modes;
  if (idle.Started()) ReadTerminalModes(TerminalOf(idle.Pid()), modes);
  idle.Kill();
  return modes;
}

}  // namespace e2e
