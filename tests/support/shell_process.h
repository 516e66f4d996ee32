// A shell command of the built program as a child process: its standard output and error go
// to a pipe, or to a pseudo-terminal where the test needs a terminal; the test reads what it
// wrote, signals it and collects its exit status. One not waited for is killed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

enum class ErrorStream { Pipe, Terminal };

// The pseudo-terminal's window and the TERM that the command sees on it (nullopt: unset).
struct TerminalShape {
  unsigned short columns = 80;
  unsigned short rows = 24;
  std::optional<std::string> term = "xterm-256color";
};

class ShellProcess {
 public:
  ShellProcess() = default;
  ~ShellProcess();
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  // Files the program writes stop growing at bytes, as `ulimit -f` has it (a full disk);
  // for a Start that follows.
  void LimitFileSize(long long bytes) { fileSizeLimit_ = bytes; }
  // Starts program with the arguments in directory; false when it did not start. shape is
  // that of a terminal stream.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& directory, ErrorStream stream, const TerminalShape& shape = {});
  // Reads its output until it holds text; false when the output ended first.
  bool AwaitText(const std::string& text);
  // Reads the rest of its output and waits for it to end: its exit code, 128 + the signal
  // that ended it, or -1.
  int Finish();
  bool Signal(int signal);
  // Everything it wrote so far.
  const std::string& Output() const { return output_; }

 private:
  // One read into the output; false at its end.
  bool ReadMore();

  long long fileSizeLimit_ = -1;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};

}  // namespace e2e
