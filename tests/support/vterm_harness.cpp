#include "tests/support/vterm_harness.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "terminal/cp437.h"
#include "tests/support/lock_files.h"

extern char** environ;

namespace e2e {

using Clock = std::chrono::steady_clock;

struct VtermCallbacks {
  // The terminal's answers (cursor reports, device attributes) go back to the program.
  static void Output(const char* bytes, std::size_t length, void* user) {
    // libvterm may call this before the constructor has a pseudo-terminal; masterFd_ is then still
    // -1 and the bytes are dropped. A short write moves the pointer on, so the remainder follows
    // in order.
    auto* self = static_cast<VtermHarness*>(user);
    while (length > 0 && self->masterFd_ >= 0) {
      const ssize_t written = write(self->masterFd_, bytes, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      bytes += written;
      length -= static_cast<std::size_t>(written);
    }
  }

  // Runs inside vterm_input_write as the program's sequences are parsed. The result 1 tells
  // libvterm that the change is accepted; with 0 it would not store the new value of the property.
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermHarness*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternateScreen_ = value->boolean != 0;
    return 1;
  }

  static int Bell(void* user) {
    ++static_cast<VtermHarness*>(user)->bells_;
    return 1;
  }
};

namespace {

// The members are filled by position: the fourth is the property callback and the fifth the bell.
// libvterm keeps the pointer it is given, so the table needs static storage. Damage and scroll
// callbacks stay null because cells are read on demand.
constexpr VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, VtermCallbacks::TermProp, VtermCallbacks::Bell,
    nullptr, nullptr, nullptr};

// Gives -1 for a default colour, the palette index for an indexed one, and otherwise searches the
// first sixteen entries. The default test has to come first, since a default colour also carries
// an ordinary colour value that could match an entry.
int ColourIndex(VTermState* state, const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  // A colour given as RGB counts as the one of the sixteen that it equals.
  for (int index = 0; index < 16; ++index) {
    // The entry is converted so that its RGB members are valid to compare. If two entries are
    // equal, the lower index wins.
    VTermColor entry{};
    vterm_state_get_palette_color(state, index, &entry);
    vterm_state_convert_color_to_rgb(state, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
        entry.rgb.blue == colour.rgb.blue) {
      return index;
    }
  }
  return 255;  // none of them: no PC colour, so the attribute shows the mismatch
}

// The terminal's colour order (ANSI) against the PC's: blue and red, cyan and yellow swap.
constexpr std::uint8_t kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Keeps the brightness bit (8) and maps the low three bits through the table: 1 gives 4, and 11
// gives 8 | 6 = 14. A negative index means the default colour and yields the fallback.
std::uint8_t PcColour(int ansi, std::uint8_t fallback) {
  if (ansi < 0) return fallback;
  return static_cast<std::uint8_t>((ansi & 8) | kPcColourOfAnsi[ansi & 7]);
}

// The environment for the child: the test's own, the defaults, then the options.
std::vector<std::string> ChildEnvironment(const LaunchOptions& options) {
  // One entry per name, where nullopt marks a variable to leave out. Later assignments replace
  // earlier ones, so the order of the steps is the precedence: a LANG or even an LC_ALL in the
  // options wins over the defaults.
  std::map<std::string, std::optional<std::string>> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    // Splits at the first '=', so a value may contain more of them: "A=b=c" becomes A with "b=c".
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LINES", "COLUMNS", "ESCDELAY", "TMUX"}) {
    variables[name] = std::nullopt;
  }
  variables["LANG"] = "C.UTF-8";
  variables["TERM"] = options.term;
  for (const auto& [name, value] : options.environment) variables[name] = value;
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) {
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

// The pointers refer to the strings' own storage, so `texts` must outlive the result and stay
// unchanged while it is used. The null at the end is the terminator that execve expects.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// The child side, between forkpty and exec: it stands for the user's shell. Like a shell it
// runs the program as a foreground job in a process group of its own, so that the
// terminal's job-control signals reach the program as they would in real use (a group
// without a parent in its session would have SIGTSTP discarded), then ends as the program
// ended. Only async-signal-safe calls from here on.
[[noreturn]] void RunAsShell(const char* program, char** argv, char** envp, const char* directory,
                             int runAsUser, long long fileSizeLimit, int pidPipe) {
  const pid_t job = fork();
  if (job == 0) {
    // The group must exist before tcsetpgrp can put it in the foreground. The parent makes the
    // same call, so it does not matter which of the two runs first.
    setpgid(0, 0);
    // A process in a background group that calls tcsetpgrp gets SIGTTOU, which would stop it here.
    // The old disposition is put back afterwards because an ignored signal stays ignored across
    // execve.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGTTOU, &ignore, &previous);
    tcsetpgrp(STDIN_FILENO, getpid());
    sigaction(SIGTTOU, &previous, nullptr);
    // The user id changes last: once root is given up, the groups could no longer be changed. What
    // follows, chdir and the exec included, already runs with the new user's permissions.
    if (runAsUser >= 0) {
      const auto id = static_cast<uid_t>(runAsUser);
      if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(126);
    }
    if (directory[0] != '\0' && chdir(directory) != 0) _exit(126);
    if (fileSizeLimit >= 0) {
      // As `ulimit -f` sets it: SIGXFSZ keeps its default, which ends a program that does not
      // ignore it.
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // Returns only on failure. The pid is reported whether or not this succeeds, so a missing
    // program counts as started and then ends with exit code 127, not with a StartError.
    execve(program, argv, envp);
    _exit(127);
  }
  // Ending without writing closes the pipe, and the constructor takes the resulting end of file as
  // a failed start.
  if (job < 0) _exit(125);
  // Repeated on this side so that the group exists before the pid is reported, since Kill signals
  // the whole group. If the job has already called execve this fails, but then the job has made
  // the group itself.
  setpgid(job, job);
  const ssize_t written = write(pidPipe, &job, sizeof job);
  (void)written;
  close(pidPipe);
  int status = 0;
  // Without WUNTRACED a stopped job does not end this wait, so the shell stays while the program
  // is suspended; Stopped looks at /proc instead.
  while (waitpid(job, &status, 0) < 0) {
    if (errno != EINTR) _exit(125);
  }
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  // Ends the shell by the same signal, so that the harness sees WIFSIGNALED as if it had waited
  // for the program itself. Should the signal not end the shell, the exit code is 128 plus its
  // number, for example 139 for signal 11.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(WTERMSIG(status), &fallback, nullptr);
  kill(getpid(), WTERMSIG(status));
  _exit(128 + WTERMSIG(status));
}

// Gives the stat line from the state letter on: "123 (a b) S 1 ..." becomes "S 1 ...". The result
// is nullopt when the process has no entry in /proc.
std::optional<std::string> ReadStat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return std::nullopt;
  // The command name in parentheses may hold blanks; the fields follow the last ')'.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  return text.substr(close + 2);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  // Tested before `running`, because WaitForExit sets both for a stopped program.
  if (status.stopped) return out << "stopped (job control)";
  if (status.running) return out << "still running";
  if (status.exited) return out << "exit code " << status.code;
  return out << "killed by signal " << status.signal << " (" << strsignal(status.signal) << ")";
}

// Default colours give 07h, and bold makes that 0Fh. Bold ANSI 3 on 4 becomes 6 | 8 = 14 on 1,
// hence 1Eh. Reverse exchanges only the low three bits and leaves brightness with the foreground:
// the default gives 70h, bold 78h.
std::uint8_t ScreenCell::PcAttribute() const {
  std::uint8_t fore = PcColour(foreground, 7);
  // Only three bits are left for the background, as bit 7 of the attribute is blink; a bright
  // background counts as its dark form.
  std::uint8_t back = PcColour(background, 0) & 7;
  if (bold && fore < 8) fore |= 8;
  if (reverse) {
    const std::uint8_t swapped = fore & 7;
    fore = static_cast<std::uint8_t>((fore & 8) | back);
    back = swapped;
  }
  return static_cast<std::uint8_t>((blink ? 0x80 : 0) | (back << 4) | fore);
}

VtermHarness::VtermHarness(LaunchOptions options) : columns_(options.columns), rows_(options.rows) {
  // The emulator is made before anything that can fail, so the destructor and the screen queries
  // have a valid one even after an early return.
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, VtermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Gives libvterm its second buffer. Without it a switch to the alternate screen would be refused
  // and the TermProp callback would not see it.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  // Arguments and environment are complete before the fork, because building them allocates
  // memory, which the child must not do. The pointer lists refer into these vectors, so the
  // vectors stay in scope until then.
  std::vector<std::string> arguments{options.program};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);

  int pidPipe[2];
  // Close-on-exec keeps the pipe out of the program.
  if (pipe2(pidPipe, O_CLOEXEC) != 0) {
    startError_ = std::string("pipe: ") + strerror(errno);
    return;
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  const pid_t shell = forkpty(&masterFd_, nullptr, nullptr, &size);
  if (shell == 0) {
    close(pidPipe[0]);
    RunAsShell(options.program.c_str(), argv.data(), envp.data(), options.workingDirectory.c_str(),
               options.runAsUser, options.fileSizeLimit, pidPipe[1]);
  }
  // This copy of the write end must go, or the read below would never see end of file when the
  // shell ends without reporting a pid.
  close(pidPipe[1]);
  if (shell < 0) {
    startError_ = std::string("forkpty: ") + strerror(errno);
    masterFd_ = -1;
    close(pidPipe[0]);
    return;
  }
  shellPid_ = shell;
  // Close-on-exec keeps a program started by a later harness from holding this terminal open.
  // Non-blocking mode lets Type turn to reading when a write finds no room; a blocking write could
  // wait forever on a child that is itself waiting for its output to be read.
  fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
  fcntl(masterFd_, F_SETFL, fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
  pid_t job = -1;
  ssize_t got;
  do {
    got = read(pidPipe[0], &job, sizeof job);
  } while (got < 0 && errno == EINTR);
  close(pidPipe[0]);
  // Anything but a whole pid means that the shell ended early. It is collected here, and pid_
  // stays -1, which is what Started tests.
  if (got != static_cast<ssize_t>(sizeof job)) {
    startError_ = "the program could not be started";
    Collect(true);
    return;
  }
  pid_ = job;
}

VtermHarness::~VtermHarness() {
  Kill();
  if (masterFd_ >= 0) close(masterFd_);
  // Frees the screen too, so screen_ needs no release of its own.
  vterm_free(vterm_);
}

// A result of 0 can mean nothing yet, an interruption or the end; only outputEnded_ tells the end
// apart. Reads at most one buffer, so callers loop when they want everything.
std::size_t VtermHarness::ReadOutput(int ms) {
  if (masterFd_ < 0 || outputEnded_) return 0;
  pollfd fd{masterFd_, POLLIN, 0};
  if (poll(&fd, 1, ms) <= 0) return 0;
  char buffer[8192];
  const ssize_t got = read(masterFd_, buffer, sizeof buffer);
  if (got > 0) {
    vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
    return static_cast<std::size_t>(got);
  }
  // Once no process holds the program's side open, Linux fails the read with EIO, which is the
  // usual way the end shows. EINTR and EAGAIN are passing conditions and leave the flag alone.
  if (got == 0 || (errno != EINTR && errno != EAGAIN)) outputEnded_ = true;
  return 0;
}

void VtermHarness::Pump() {
  while (ReadOutput(0) > 0) {
  }
}

void VtermHarness::Paste(std::string_view text) {
  if (masterFd_ < 0) return;
  Pump();  // the mode the program set last counts
  // libvterm sends the markers through the Output callback, and only while bracketed paste is on,
  // so the mode needs no test here.
  vterm_keyboard_start_paste(vterm_);
  Type(text);
  vterm_keyboard_end_paste(vterm_);
}

// Alternates between writing and reading until all bytes are taken. After kWaitLimit the rest is
// dropped without a report, so a test notices only by what the screen then lacks.
void VtermHarness::Type(std::string_view bytes) {
  if (masterFd_ < 0) return;
  const auto deadline = Clock::now() + kWaitLimit;
  while (!bytes.empty() && Clock::now() < deadline) {
    const ssize_t written = write(masterFd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;  // the terminal's other side is gone
    } else {
      // The terminal's input has no room. Reading output frees a child that is blocked on writing,
      // so that it can get back to taking keys.
      ReadOutput(10);
    }
  }
  Pump();
}

// The predicate is judged at least once, after a Pump, even with a limit of zero or after the
// output has ended. Text that came just before the program ended therefore still counts.
bool VtermHarness::WaitUntil(const std::function<bool()>& predicate,
                             std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Pump();
    if (predicate()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || outputEnded_ || masterFd_ < 0) return false;
    // Output wakes this early. The cap of 100 ms makes the predicate run again even in silence,
    // for conditions that do not depend on output; 250 ms left are waited as 100, 100 and 50.
    ReadOutput(static_cast<int>(std::min<long long>(left, 100)));
  }
}

bool VtermHarness::WaitForText(std::string_view text, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return ScreenContains(text); }, limit);
}

// The predicate comes before each round of typing, so no key is sent once it holds. A limit
// already passed means that nothing is typed at all.
bool VtermHarness::TypeUntil(std::string_view bytes, const std::function<bool()>& predicate,
                             std::chrono::milliseconds interval, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Pump();
    if (predicate()) return true;
    if (Clock::now() >= deadline || outputEnded_ || masterFd_ < 0) return false;
    Type(bytes);
    // Worked out after Type, which may itself take time and pass the deadline; the negative rest
    // is then raised to 0, and WaitUntil still checks once. Near the end the wait is shorter than
    // `interval`.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (WaitUntil(predicate, std::min(interval, std::max(left, std::chrono::milliseconds(0))))) {
      return true;
    }
  }
}

std::string VtermHarness::Text(int column, int row, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int col = column + i;
    // Stops at the edge: ten cells from column 78 of an 80-column screen give three. A start
    // outside the screen gives an empty string.
    if (col < 1 || col > columns_ || row < 1 || row > rows_) break;
    text += CellAt(col, row).text;
  }
  return text;
}

std::string VtermHarness::RowText(int row) const { return Text(1, row, columns_); }

bool VtermHarness::ScreenContains(std::string_view text) const { return Find(text).has_value(); }

std::optional<std::pair<int, int>> VtermHarness::Find(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    // Search the row cell by cell, so that the column found counts cells, not bytes.
    std::vector<std::string> cells;
    for (int col = 1; col <= columns_; ++col) cells.push_back(CellAt(col, row).text);
    for (int start = 0; start < columns_; ++start) {
      std::string joined;
      // Joins cells from `start` only until they have as many bytes as the text. A match cannot
      // run over the end of a row, and an empty text matches at (1, 1).
      for (int col = start; col < columns_ && joined.size() < text.size(); ++col) {
        joined += cells[static_cast<std::size_t>(col)];
      }
      if (joined.compare(0, text.size(), text) == 0 && joined.size() >= text.size()) {
        return std::make_pair(row, start + 1);
      }
    }
  }
  return std::nullopt;
}

std::string VtermHarness::ScreenDump() const {
  std::string dump;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = RowText(row);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    dump += line + "\n";
  }
  return dump;
}

ScreenCell VtermHarness::CellAt(int column, int row) const {
  ScreenCell result;
  VTermScreenCell cell{};
  // libvterm counts from 0, the harness from 1. A position outside the screen gives the default
  // cell: one blank in default colours.
  if (vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell) == 0) return result;
  // A first code of 0 is a cell without a character, which keeps the blank from ScreenCell.
  // Otherwise the text takes the base character with its combining marks, while `character` holds
  // the first code point only.
  if (cell.chars[0] != 0) {
    result.text.clear();
    result.character = cell.chars[0];
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      terminal::AppendUtf8(result.text, cell.chars[i]);
    }
  }
  VTermState* state = vterm_obtain_state(vterm_);
  result.foreground = ColourIndex(state, cell.fg, true);
  result.background = ColourIndex(state, cell.bg, false);
  result.bold = cell.attrs.bold;
  result.blink = cell.attrs.blink;
  result.reverse = cell.attrs.reverse;
  result.underline = cell.attrs.underline != 0;
  return result;
}

int VtermHarness::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

int VtermHarness::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

void VtermHarness::Resize(int columns, int rows) {
  // Output already written was meant for the old size and has to be laid out at it. The emulator
  // then changes before the ioctl, so that the redraw that SIGWINCH brings meets a screen of the
  // new size.
  Pump();
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  if (masterFd_ < 0) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(masterFd_, TIOCSWINSZ, &size);
}

// Takes the shell's status at most once; the early return matters because a collected pid may be
// given to another process. With `wait` false a shell still alive leaves everything as it was.
void VtermHarness::Collect(bool wait) {
  if (shellPid_ <= 0 || waitStatus_) return;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(shellPid_, &status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != shellPid_) return;
  waitStatus_ = status;
  // Holds for a death by signal, Kill included, since the shell ends by the program's own signal.
  // A normal exit does not come here, nor does a failed start, which has no pid_.
  if (WIFSIGNALED(status) && pid_ > 0) ForgetLockFilesOf(pid_);
}

// Follows the shell, which outlasts the program briefly; a stopped program counts as running.
bool VtermHarness::Running() {
  Collect(false);
  return shellPid_ > 0 && !waitStatus_;
}

bool VtermHarness::Stopped() const {
  if (pid_ <= 0) return false;
  const std::optional<std::string> stat = ReadStat(pid_);
  // 'T' only: 't' is a stop under a tracer, such as the leak checker's look at the threads
  // while a sanitized program ends, not one of job control.
  return stat && !stat->empty() && (*stat)[0] == 'T';
}

// Returns on whichever comes first: the end, a stop or the limit. A stop returns at once, as a
// suspended program would not end by itself. After the end, reading goes on for at most five
// seconds, because a process left behind by the program could keep the terminal open.
ExitStatus VtermHarness::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  ExitStatus result;
  for (;;) {
    Collect(false);
    if (waitStatus_) break;
    if (Stopped()) {
      result.running = result.stopped = true;
      return result;
    }
    if (Clock::now() >= deadline) {
      result.running = true;
      return result;
    }
    if (outputEnded_ || masterFd_ < 0) {
      // The output has closed but the shell is not collected yet. ReadOutput would return at once
      // in this state, so this sleep keeps the loop from spinning.
      poll(nullptr, 0, 10);
    } else {
      ReadOutput(20);
    }
  }
  // What the program wrote last is still on its way; read it until the terminal closes.
  const auto drainDeadline = Clock::now() + std::chrono::seconds(5);
  while (!outputEnded_ && masterFd_ >= 0 && Clock::now() < drainDeadline) ReadOutput(50);
  const int status = *waitStatus_;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

void VtermHarness::Kill() {
  // After collection the pids may belong to other processes, so nothing may be signalled any more.
  if (shellPid_ <= 0 || waitStatus_) return;
  // The negative pid addresses the whole process group, so children of the program that stayed in
  // it end as well. The test for pid_ is vital: it starts as -1, and kill(-1, ...) would signal
  // every process the user may signal.
  if (pid_ > 0) kill(-pid_, SIGKILL);
  if (pid_ > 0) kill(pid_, SIGKILL);
  kill(shellPid_, SIGKILL);
  Collect(true);
}

long long VtermHarness::CpuTicks() const {
  if (pid_ <= 0) return -1;
  const std::optional<std::string> stat = ReadStat(pid_);
  if (!stat) return -1;
  // After the state come fields 4 to 13; utime and stime are fields 14 and 15.
  std::istringstream fields(*stat);
  std::string field;
  long long utime = 0;
  long long stime = 0;
  // Counting starts at 3 because ReadStat drops the pid and the name, so the first word read is
  // the state. With utime 12 and stime 3 the result is 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stoll(field);
    if (number == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

long VtermHarness::TicksPerSecond() { return sysconf(_SC_CLK_TCK); }

std::string CompareRegion(const VtermHarness& terminal, int column, int row,
                          const std::vector<std::string>& characters,
                          const std::vector<std::string>& attributes,
                          const std::map<char, std::uint8_t>& legend) {
  std::ostringstream differences;
  for (std::size_t line = 0; line < characters.size(); ++line) {
    const int y = row + static_cast<int>(line);
    const std::string& text = characters[line];
    int x = column;
    // `at` moves by bytes and `x` by cells, so a three-byte character still takes one column.
    for (std::size_t at = 0; at < text.size(); ++x) {
      // One code point of the picture per cell.
      std::size_t length = 1;
      // The first byte gives the length of the sequence: C3h starts two bytes, E2h three, F0h
      // four.
      const auto lead = static_cast<unsigned char>(text[at]);
      if (lead >= 0xF0) {
        length = 4;
      } else if (lead >= 0xE0) {
        length = 3;
      } else if (lead >= 0xC0) {
        length = 2;
      }
      const std::string expected = text.substr(at, length);
      at += length;
      const ScreenCell cell = terminal.CellAt(x, y);
      // "?" waives the character only; the attribute of that cell is still compared.
      if (expected != "?" && cell.text != expected) {
        differences << "(" << x << "," << y << ") shows '" << cell.text << "', expected '"
                    << expected << "'\n";
      }
      // Attribute letters are counted by cell, not by byte of the picture. A missing row, a short
      // row or a letter that is not in the legend leaves the attribute unchecked.
      const std::size_t index = static_cast<std::size_t>(x - column);
      if (line < attributes.size() && index < attributes[line].size()) {
        const auto wanted = legend.find(attributes[line][index]);
        if (wanted != legend.end() && cell.PcAttribute() != wanted->second) {
          char message[96];
          std::snprintf(message, sizeof message, "(%d,%d) has attribute %02Xh, expected %02Xh\n", x,
                        y, cell.PcAttribute(), wanted->second);
          differences << message;
        }
      }
    }
  }
  return differences.str();
}

}  // namespace e2e

namespace e2e {

std::string WaitForRegion(VtermHarness& terminal, int column, int row,
                          const std::vector<std::string>& characters,
                          const std::vector<std::string>& attributes,
                          const std::map<char, std::uint8_t>& legend,
                          std::chrono::milliseconds limit) {
  // The result is not needed: the comparison afterwards reads the same screen, as no output is
  // taken in between, and gives "" or the differences.
  terminal.WaitUntil(
      [&] { return CompareRegion(terminal, column, row, characters, attributes, legend).empty(); },
      limit);
  return CompareRegion(terminal, column, row, characters, attributes, legend);
}

}  // namespace e2e
