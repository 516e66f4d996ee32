// The end-to-end harness: starts a program (the built kavella by default) on a pseudo-terminal
// whose other side is a libvterm screen, types keys as a terminal sends them and reads back
// every cell. Every wait has a limit and the child is killed when the harness goes away.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

// What the keys send on an xterm-like terminal (the sequences of xterm, tmux and libvterm).
namespace key {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kShiftTab = "\x1b[Z";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF9 = "\x1b[20~";
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kPgUp = "\x1b[5~";
inline constexpr std::string_view kPgDn = "\x1b[6~";
inline constexpr std::string_view kIns = "\x1b[2~";
inline constexpr std::string_view kDel = "\x1b[3~";
inline constexpr std::string_view kCtrlLeft = "\x1b[1;5D";
inline constexpr std::string_view kCtrlRight = "\x1b[1;5C";
inline constexpr std::string_view kCtrlHome = "\x1b[1;5H";
inline constexpr std::string_view kCtrlEnd = "\x1b[1;5F";
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kCtrlT = "\x14";
inline constexpr std::string_view kCtrlY = "\x19";
inline constexpr std::string_view kCtrlZ = "\x1a";
inline constexpr std::string_view kCtrlBackslash = "\x1c";
}  // namespace key

// Generous limits for waits; a test never asserts that something took less.
inline constexpr std::chrono::milliseconds kWaitLimit{15000};

struct LaunchOptions {
  std::string program = KAVELLA_BUILD_DIR "/kavella";
  std::vector<std::string> arguments;  // after the program name
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  // Variables set (a value) or removed (nullopt) on top of the test's own environment. By
  // default LANG is C.UTF-8, and LC_ALL, LC_CTYPE, LINES, COLUMNS, ESCDELAY and TMUX are
  // removed so that the locale and the size come from the terminal alone.
  std::map<std::string, std::optional<std::string>> environment;
  std::string workingDirectory;  // empty: the test's own
  // The user (and group) id the program runs as, for a test run by root that needs file
  // permissions to count; -1: the test's own.
  int runAsUser = -1;
  // The largest file the program may write (RLIMIT_FSIZE, set before it starts as `ulimit -f`
  // sets it, SIGXFSZ left at its default); -1: no limit.
  long long fileSizeLimit = -1;
};

// How the child ended; `running` when it had not ended by the limit (or was stopped).
struct ExitStatus {
  bool running = false;
  bool stopped = false;  // held by a stop signal (job control), so still there
  bool exited = false;
  int code = -1;   // the exit code when exited
  int signal = 0;  // the signal that ended it, when it did not exit
  bool ExitedWith(int expected) const { return exited && code == expected; }
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// One cell of the emulated screen as the terminal shows it.
struct ScreenCell {
  std::string text = " ";     // the character as UTF-8; an empty cell is one blank
  char32_t character = U' ';  // its first code point
  // Palette index in the terminal's order (0-15, 16-255 beyond the sixteen, 255 also for an
  // RGB colour that is none of them), -1 for the terminal's default colour.
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  // The PC attribute byte this cell shows: the terminal's colour order mapped back (red and
  // blue, yellow and cyan swap), default colours as light grey on black, bold on a colour
  // 0-7 as its bright form (how 8-colour terminals show them), reverse as swapped colours
  // (the monochrome 70h), blink as bit 7. A colour beyond the sixteen has no PC form (its
  // low four bits are used); compare `foreground` itself where such colours can occur.
  std::uint8_t PcAttribute() const;
};

class VtermHarness {
 public:
  explicit VtermHarness(LaunchOptions options = {});
  ~VtermHarness();
  VtermHarness(const VtermHarness&) = delete;
  VtermHarness& operator=(const VtermHarness&) = delete;

  // The program runs as the foreground job of a stand-in shell that leads the terminal's
  // session, so that job control acts on it as it does in real use; Pid is the program's.
  // False when the pseudo-terminal or the process could not be made (the reason is in
  // StartError); every other call then does nothing.
  bool Started() const { return pid_ > 0; }
  const std::string& StartError() const { return startError_; }
  pid_t Pid() const { return pid_; }

  // Writes bytes as typed on the terminal, in one piece where the terminal takes them, so that
  // an escape sequence arrives together. Output is read meanwhile, so the child never blocks.
  void Type(std::string_view bytes);
  // Pastes text as the terminal does: between the bracketed-paste markers once the program has
  // turned that mode on, as plain typed bytes otherwise.
  void Paste(std::string_view text);

  // Reads output until `predicate` holds, the limit passes or the child's output ends (it
  // exited: nothing more can change). True when the predicate held.
  bool WaitUntil(const std::function<bool()>& predicate,
                 std::chrono::milliseconds limit = kWaitLimit);
  bool WaitForText(std::string_view text, std::chrono::milliseconds limit = kWaitLimit);
  // Types `bytes` again every `interval` until the predicate holds: for a wait that drops
  // keys for a while (the banner) before a key ends it.
  bool TypeUntil(std::string_view bytes, const std::function<bool()>& predicate,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(700),
                 std::chrono::milliseconds limit = kWaitLimit);
  // Reads whatever output is there without waiting.
  void Pump();
  // True once the program's side of the terminal has closed: it has ended.
  bool OutputEnded() const { return outputEnded_; }

  // Screen contents, 1-based as the program counts. Texts are UTF-8, one character per cell,
  // blanks kept, so that columns can be counted in code points.
  std::string Text(int column, int row, int count) const;
  std::string RowText(int row) const;
  bool ScreenContains(std::string_view text) const;
  // The whole screen, rows joined by newlines with trailing blanks removed: for messages.
  std::string ScreenDump() const;
  // The first (row, column) where text starts, or nullopt.
  std::optional<std::pair<int, int>> Find(std::string_view text) const;
  ScreenCell CellAt(int column, int row) const;
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  bool CursorVisible() const { return cursorVisible_; }
  int CursorColumn() const;
  int CursorRow() const;
  // True while the program has the terminal's alternate screen (full-screen mode).
  bool OnAlternateScreen() const { return alternateScreen_; }
  // How often the terminal bell has rung.
  int Bells() const { return bells_; }

  // Gives the terminal a new size: the emulated screen and the pseudo-terminal's window size,
  // which sends SIGWINCH to the child.
  void Resize(int columns, int rows);

  // Waits for the child to end (reading its output meanwhile, and the rest after it ended).
  ExitStatus WaitForExit(std::chrono::milliseconds limit = kWaitLimit);
  // Ends the child with SIGKILL and collects it.
  void Kill();
  bool Running();
  // True while the program is held by a stop signal (Ctrl-Z reaching it as SIGTSTP).
  bool Stopped() const;

  // The child's processor time (user and system) in clock ticks, from /proc; -1 once it has
  // ended. TicksPerSecond converts.
  long long CpuTicks() const;
  static long TicksPerSecond();

 private:
  friend struct VtermCallbacks;
  // Waits at most `ms` for output and feeds it to the screen; the number of bytes read.
  std::size_t ReadOutput(int ms);
  void Collect(bool wait);

  int masterFd_ = -1;
  pid_t shellPid_ = -1;  // the session leader standing for the user's shell
  pid_t pid_ = -1;       // the program, a foreground job under it
  std::optional<int> waitStatus_;
  bool outputEnded_ = false;
  std::string startError_;
  int columns_ = 80;
  int rows_ = 25;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  int bells_ = 0;
};

// Compares the region whose top-left cell is (column, row) with a picture: one UTF-8 string
// of characters per row ("?" stands for any character), and as many strings of attribute
// letters looked up in `legend` (no attribute strings: characters only). Gives "" when they match,
// otherwise one line per differing cell, so that EXPECT_EQ(CompareRegion(...), "") names them.
std::string CompareRegion(const VtermHarness& terminal, int column, int row,
                          const std::vector<std::string>& characters,
                          const std::vector<std::string>& attributes = {},
                          const std::map<char, std::uint8_t>& legend = {});
// Reads output until the region matches the picture or the limit passes (a screen arrives in
// pieces); gives the differences left, "" when it matched.
std::string WaitForRegion(VtermHarness& terminal, int column, int row,
                          const std::vector<std::string>& characters,
                          const std::vector<std::string>& attributes = {},
                          const std::map<char, std::uint8_t>& legend = {},
                          std::chrono::milliseconds limit = kWaitLimit);

}  // namespace e2e
