// A detached tmux session on a server of its own, for smoke tests under the TERM values that
// tmux can give a pane (xterm-256color, tmux-256color, screen, linux): starts a command in an
// 80x25 pane, sends keys by tmux's key names, captures the pane's text, and ends the server
// when it goes away. Every tmux call has a time limit.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct TmuxOptions {
  // A shell command line (ShellQuote quotes a path for it); it runs in a subshell, and the
  // pane's shell records its exit status after it.
  std::string command;
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";  // the pane's TERM (tmux's default-terminal)
  // Variables for the pane, on top of LANG=C.UTF-8.
  std::map<std::string, std::string> environment;
};

class TmuxSession {
 public:
  // True when a tmux program can be run.
  static bool Available();
  static std::string ShellQuote(const std::string& word);

  explicit TmuxSession(TmuxOptions options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }
  const std::string& StartError() const { return startError_; }

  // Keys by tmux's names ("F1", "Enter", "Escape", "BTab", "C-c", "C-Left"); the pane gets
  // what tmux sends for them, whatever its TERM. SendText sends characters literally.
  bool SendKeys(const std::vector<std::string>& keys);
  bool SendText(const std::string& text);

  // The pane's rows as text (UTF-8, trailing blanks removed); with escapes, the colours and
  // attributes as tmux would draw them.
  std::vector<std::string> Rows();
  // Row number (1-based) as Rows gives it; "" past the last captured row.
  std::string Row(int number);
  std::string Capture();
  std::string CaptureWithEscapes();

  // Captures the pane every 50 ms until the predicate holds on its text or the limit passes.
  bool WaitUntil(const std::function<bool(const std::string& screen)>& predicate,
                 std::chrono::milliseconds limit = std::chrono::seconds(15));
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::seconds(15));

  bool Resize(int columns, int rows);

  // Waits for the command to end and gives its exit status as the shell reports it (128 +
  // the signal after a signal), or nullopt when it was still running at the limit. The pane
  // stays on view after the end.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(15));

 private:
  // Runs tmux with the session's socket; its exit code (-1 when it could not run or took
  // too long) and its standard output.
  int Tmux(const std::vector<std::string>& arguments, std::string* output = nullptr);

  std::string directory_;
  std::string socket_;
  std::string statusFile_;
  bool started_ = false;
  std::string startError_;
};

// The 1-based column (in characters, not bytes) where text starts in a captured row; 0 when it
// is not there.
int ColumnOf(const std::string& row, std::string_view text);

}  // namespace e2e
