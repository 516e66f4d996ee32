/*
 * Runs a command in a tmux server of its own and works it from outside, with one run of the tmux
 * program for each action. The constructor makes a temporary directory for the socket, the
 * configuration and the exit status, then starts the session. Later actions go through Tmux, which
 * adds the socket, to RunTmux, which forks and collects output and exit code. The waiting methods
 * poll: WaitUntil looks at captures of the pane, WaitForExit at the status file.
 */
#include "tests/support/tmux_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kCallLimit = std::chrono::seconds(20);

// Runs tmux with `arguments`, standard output into `output`; the exit code, or -1 when it
// could not be started or did not finish within the limit (it is then killed).
int RunTmux(const std::vector<std::string>& arguments, std::string* output) {
  std::vector<std::string> words{"tmux"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // tmux's own locale decides how it reads the pane's characters; TMUX would make it refuse
  // to start inside another session.
  std::vector<std::string> variables{"LANG=C.UTF-8"};
  // The names include the "=", so only the exact variable is dropped: "LANG=de" goes,
  // "LANGUAGE=de" stays. LC_ALL and LC_CTYPE have to go because they would override the LANG set
  // above.
  constexpr std::string_view kDropped[] = {"TMUX=", "TMUX_PANE=", "LANG=", "LC_ALL=", "LC_CTYPE="};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (std::none_of(std::begin(kDropped), std::end(kDropped),
                     [&](std::string_view name) { return text.starts_with(name); })) {
      variables.emplace_back(text);
    }
  }
  // Both pointer arrays are ready before the fork: in a process with other threads, allocating
  // memory in the child could hang on a lock that one of them held.
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int pipeFds[2];
  // Both ends close by themselves when tmux is executed; the copy that dup2 makes as standard
  // output does not carry the flag and stays open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvpe("tmux", argv.data(), envp.data());
    // Reached only when the exec fails, for instance with no tmux on the PATH. Available then sees
    // 127 instead of 0 and answers false.
    _exit(127);
  }
  // The parent gives up its writing end, or the read below would not see the end of the output.
  close(pipeFds[1]);
  if (child < 0) {
    close(pipeFds[0]);
    return -1;
  }
  const auto deadline = Clock::now() + kCallLimit;
  bool timedOut = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd fd{pipeFds[0], POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
    char buffer[4096];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got > 0) {
      if (output != nullptr) output->append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Empty lines in the middle are kept, so row numbers stay right: "a\n\nb\n" gives "a", "" and "b",
// with nothing added after the last newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace

bool TmuxSession::Available() { return RunTmux({"-V"}, nullptr) == 0; }

// Inside single quotes the shell takes everything but a quote literally, so a quote closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string TmuxSession::ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxSession::TmuxSession(TmuxOptions options) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "kavella-tmux-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    startError_ = "no temporary directory";
    return;
  }
  directory_ = pattern;
  socket_ = directory_ + "/socket";
  // A configuration of our own: the pane's TERM, no status line (the pane is the whole
  // window), and a dead pane kept so that its last screen can be read.
  const std::string config = directory_ + "/tmux.conf";
  std::ofstream(config) << "set -g default-terminal \"" << options.term << "\"\n"
                        << "set -g status off\n"
                        << "set -g remain-on-exit on\n";
  // The order matters: -f is an option of tmux itself and must precede new-session, whose own
  // options follow it. This first call on the socket starts the server, which is when the
  // configuration is read.
  std::vector<std::string> arguments{"-f",          config,
                                     "new-session", "-d",
                                     "-s",          "kavella",
                                     "-x",          std::to_string(options.columns),
                                     "-y",          std::to_string(options.rows),
                                     "-e",          "LANG=C.UTF-8"};
  for (const auto& [name, value] : options.environment) {
    arguments.push_back("-e");
    arguments.push_back(name + "=" + value);
  }
  // tmux itself loses a dead pane's status now and then (the pane's terminal can close
  // before the child is collected), so the pane's shell writes it down.
  statusFile_ = directory_ + "/status";
  // The subshell keeps an "exit" in the command from ending the pane's shell before the echo, and
  // the newline before ")" closes a command that ends in a shell comment.
  arguments.push_back("(" + options.command + "\n); echo $? > " + ShellQuote(statusFile_));
  // With -d the call returns once the session exists, so 0 does not say that the command itself
  // could be run; that shows in its exit status.
  started_ = Tmux(arguments) == 0;
  if (!started_) startError_ = "tmux new-session failed";
}

TmuxSession::~TmuxSession() {
  // An empty name means that the constructor found no directory to work in. The server is ended
  // first, because its socket and the status file lie in the directory removed next.
  if (!socket_.empty()) Tmux({"kill-server"});
  if (!directory_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
  }
}

int TmuxSession::Tmux(const std::vector<std::string>& arguments, std::string* output) {
  std::vector<std::string> all{"-S", socket_};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunTmux(all, output);
}

// tmux looks each word up as a key name and sends a word that is no key name as plain characters.
bool TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments{"send-keys", "-t", "kavella"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  return Tmux(arguments) == 0;
}

// The -l turns that lookup off, so "Enter" arrives as five letters.
bool TmuxSession::SendText(const std::string& text) {
  return Tmux({"send-keys", "-t", "kavella", "-l", text}) == 0;
}

std::string TmuxSession::Capture() {
  std::string output;
  Tmux({"capture-pane", "-p", "-t", "kavella"}, &output);
  return output;
}

std::string TmuxSession::CaptureWithEscapes() {
  std::string output;
  Tmux({"capture-pane", "-p", "-e", "-t", "kavella"}, &output);
  return output;
}

std::vector<std::string> TmuxSession::Rows() { return Lines(Capture()); }

std::string TmuxSession::Row(int number) {
  const std::vector<std::string> rows = Rows();
  return number >= 1 && number <= static_cast<int>(rows.size())
             ? rows[static_cast<std::size_t>(number - 1)]
             : std::string();
}

bool TmuxSession::WaitUntil(const std::function<bool(const std::string&)>& predicate,
                            std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // The screen is looked at before the clock, so the predicate runs at least once, even with a
    // limit of zero, and once more after the last pause.
    if (predicate(Capture())) return true;
    if (Clock::now() >= deadline) return false;
    poll(nullptr, 0, 50);
  }
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds limit) {
  return WaitUntil([&](const std::string& screen) { return screen.find(text) != screen.npos; },
                   limit);
}

bool TmuxSession::Resize(int columns, int rows) {
  return Tmux({"resize-window", "-t", "kavella", "-x", std::to_string(columns), "-y",
               std::to_string(rows)}) == 0;
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    std::ifstream file(statusFile_);
    std::string line;
    int status = 0;
    // A line still without its newline sets eof, so a status caught half written, such as "13" of
    // "139", is not taken; the file is opened afresh on the next round. A file that does not exist
    // yet is retried the same way.
    if (std::getline(file, line) && !file.eof()) {
      const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), status);
      if (error == std::errc() && end != line.data()) return status;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    poll(nullptr, 0, 50);
  }
}

int ColumnOf(const std::string& row, std::string_view text) {
  const std::size_t at = row.find(text);
  if (at == std::string::npos) return 0;
  int column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    // Bytes whose top bits are 10 continue a UTF-8 character and are not counted. In "│ab" the bar
    // takes three bytes, so "ab" starts at byte 3 but in column 2.
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

}  // namespace e2e
