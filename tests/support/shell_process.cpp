/*
 * Forks a program with its output and error on one pipe or pseudo-terminal and gathers what it
 * writes. Start comes first; AwaitText and Finish both pull output through ReadMore into output_,
 * and Finish reaps the child. The destructor kills and reaps a child still held in pid_.
 */
#include "tests/support/shell_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "tests/support/lock_files.h"

namespace e2e {

ShellProcess::~ShellProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Reaped before its locks are cleared, so that it can make no more of them.
    waitpid(pid_, nullptr, 0);
    ForgetLockFilesOf(pid_);
  }
  if (fd_ >= 0) close(fd_);
}

bool ShellProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, ErrorStream stream,
                         const TerminalShape& shape) {
  int ours = -1;
  int theirs = -1;
  if (stream == ErrorStream::Terminal) {
    winsize size{};
    size.ws_col = shape.columns;
    size.ws_row = shape.rows;
    if (openpty(&ours, &theirs, nullptr, nullptr, &size) != 0) return false;
  } else {
    int ends[2];
    if (pipe(ends) != 0) return false;
    ours = ends[0];
    theirs = ends[1];
  }
  // argv points into these strings, so words must be complete before the pointers are taken.
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment is made before the fork: the child of a process with threads calls
  // nothing that allocates.
  std::vector<std::string> variables;
  // An inherited TERM is left out for a terminal, so that shape.term alone decides it.
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (stream != ErrorStream::Terminal || !std::string_view(*variable).starts_with("TERM=")) {
      variables.emplace_back(*variable);
    }
  }
  if (stream == ErrorStream::Terminal && shape.term) variables.push_back("TERM=" + *shape.term);
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    const int none = open("/dev/null", O_RDONLY);
    dup2(none, STDIN_FILENO);
    dup2(theirs, STDOUT_FILENO);
    dup2(theirs, STDERR_FILENO);
    close(ours);
    if (fileSizeLimit_ >= 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit_), static_cast<rlim_t>(fileSizeLimit_)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // A failed chdir or execve shows only as exit code 127 from Finish; Start still returns true.
    if (chdir(directory.c_str()) == 0) execve(program.c_str(), argv.data(), environment.data());
    _exit(127);
  }
  // While this process held the other side open, reading would never reach an end.
  close(theirs);
  fd_ = ours;
  return pid_ > 0;
}

bool ShellProcess::ReadMore() {
  char chunk[1024];
  for (;;) {
    const ssize_t count = read(fd_, chunk, sizeof chunk);
    if (count > 0) {
      output_.append(chunk, static_cast<std::size_t>(count));
      return true;
    }
    // A pseudo-terminal whose other side has closed gives EIO.
    if (count < 0 && errno == EINTR) continue;
    return false;
  }
}

bool ShellProcess::AwaitText(const std::string& text) {
  // The search covers all output so far, so text that came earlier matches without a read.
  while (output_.find(text) == std::string::npos) {
    if (!ReadMore()) return false;
  }
  return true;
}

int ShellProcess::Finish() {
  // Drained before the wait, since a child blocked on a full pipe would never end.
  while (ReadMore()) {
  }
  int status = 0;
  const pid_t ended = waitpid(pid_, &status, 0);
  // Cleared so that neither Signal nor the destructor reaches a later process with the same
  // number.
  const pid_t child = std::exchange(pid_, -1);
  if (ended < 0) return -1;
  if (WIFSIGNALED(status)) {
    ForgetLockFilesOf(child);
    // SIGKILL, 9, gives 137.
    return 128 + WTERMSIG(status);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ShellProcess::Signal(int signal) { return pid_ > 0 && kill(pid_, signal) == 0; }

}  // namespace e2e
