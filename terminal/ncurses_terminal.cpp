#include "terminal/ncurses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/real_clock.h"
#include "host/run_time.h"
#include "terminal/attribute_colours.h"
#include "terminal/cp437.h"
#include "terminal/terminal_check.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace terminal {

using host::Cell;
using host::kColumns;
using host::KeyQueue;
using host::Keystroke;
using host::kRows;
using host::TextMemory;

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr int kMostReadsAfterKeys = 16;
constexpr auto kLookInterval = std::chrono::milliseconds(10);

// SIGWINCH wakes the wait through this pipe, so that a resize is never missed between a check
// and the poll that follows it; the flag lets a showing see it without reading the pipe.
int resizePipe[2] = {-1, -1};
struct sigaction previousWindowChange {};
struct sigaction previousStop {};
std::atomic<bool> resizeSignalled{false};

void OnWindowChange(int) {
  const int saved = errno;
  resizeSignalled = true;
  const char byte = 1;
  ssize_t ignored = write(resizePipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

bool TakeResizeSignal() {
  resizeSignalled = false;
  char buffer[64];
  bool taken = false;
  while (resizePipe[0] >= 0 && read(resizePipe[0], buffer, sizeof buffer) > 0) taken = true;
  return taken;
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(host::SteadyNow().time_since_epoch())
      .count();
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool StartsWith(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).starts_with(prefix);
}

bool IsUtf8Codeset() {
  std::string codeset = nl_langinfo(CODESET);
  std::transform(codeset.begin(), codeset.end(), codeset.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return codeset == "utf-8" || codeset == "utf8";
}

// Decided once, before ncurses starts: ncursesw draws wide characters only under a UTF-8
// character type, and silently draws nothing otherwise. An empty or "C" locale is switched
// to a UTF-8 one; a locale of another character set keeps it, and the screen falls back to
// line drawing and ASCII.
bool UnicodeScreen() {
  static const bool unicode = [] {
    std::setlocale(LC_CTYPE, "");
    if (IsUtf8Codeset()) return true;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string name = current != nullptr ? current : "C";
    if (name == "C" || name == "POSIX") {
      for (const char* candidate : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, candidate) != nullptr && IsUtf8Codeset()) return true;
      std::setlocale(LC_CTYPE, name.c_str());
    }
    return false;
  }();
  return unicode;
}

// A capability's bytes without its padding ("$<50>"): the delays were for terminals slower
// than any the program meets.
std::string WithoutPadding(const char* bytes) {
  if (!Capability(bytes)) return {};
  std::string out;
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::size_t close = rest.find('>');
    if (rest.starts_with("$<") && close != std::string_view::npos) {
      rest.remove_prefix(close + 1);
    } else {
      out += rest.front();
      rest.remove_prefix(1);
    }
  }
  return out;
}

// ESCDELAY in milliseconds where the user set it, as ncurses reads it; about 25 ms otherwise,
// well above the gap between the bytes of one key's sequence.
int EscapeDelayMs() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return 25;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 10000) return 25;
  return static_cast<int>(value);
}

// SGR for an attribute on the normal screen. A bright foreground is given as bold, the
// 8-colour code and the bright code (90-97) together: a terminal that lacks the bright codes
// ignores them and shows bold.
std::string SelectGraphicRendition(std::uint8_t attribute, int colours) {
  const CellLook look = LookOf(attribute, colours > 0 ? 16 : 0);
  std::string sgr = "\x1b[0";
  if (look.bold || look.foreground >= 8) sgr += ";1";
  if (look.blink) sgr += ";5";
  if (look.reverse) sgr += ";7";
  if (look.foreground >= 8) {
    sgr += ";3" + std::to_string(look.foreground - 8) + ";9" + std::to_string(look.foreground - 8);
  } else if (look.foreground >= 0) {
    sgr += ";3" + std::to_string(look.foreground);
  }
  if (look.background >= 0) sgr += ";4" + std::to_string(look.background);
  return sgr + "m";
}

// What a run-time error needs to give the terminal back without ncurses (which it may have
// interrupted): the modes the terminal had before the program took it, and the bytes that leave
// full-screen mode, both prepared while the program was well.
termios userModes{};
bool userModesSaved = false;
char leaveBytes[256];
std::size_t leaveLength = 0;
std::atomic<bool> fullScreen{false};

void AppendLeaveBytes(const char* bytes) {
  if (!Capability(bytes)) return;
  const std::size_t length = std::string_view(bytes).size();
  if (leaveLength + length > sizeof leaveBytes) return;
  std::copy(bytes, bytes + length, leaveBytes + leaveLength);
  leaveLength += length;
}

// Async-signal-safe; does its work once.
void LeaveWithoutLocks() {
  if (!fullScreen.exchange(false)) return;
  for (std::size_t done = 0; done < leaveLength;) {
    const ssize_t written = write(kOutputFd, leaveBytes + done, leaveLength - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  if (userModesSaved) tcsetattr(kInputFd, TCSADRAIN, &userModes);
}

constexpr const char* kNoticeText =
    "Please make the terminal at least 80 columns wide and 25 rows high.";

}  // namespace

NcursesTerminal::~NcursesTerminal() {
  Leave();
  if (screen_ != nullptr) delscreen(screen_);
}

bool NcursesTerminal::Enter() {
  if (entered_) return true;
  problem_ = gone_ ? "the terminal has gone away" : TerminalProblem(kInputFd, kOutputFd);
  if (!problem_.empty()) return false;
  // The screen's input is raw, so no key suspends the program. With SIGTSTP ignored before
  // ncurses starts, ncurses leaves it alone rather than swapping it around every update.
  struct sigaction ignoreStop {};
  ignoreStop.sa_handler = SIG_IGN;
  sigemptyset(&ignoreStop.sa_mask);
  sigaction(SIGTSTP, &ignoreStop, &previousStop);
  if (screen_ == nullptr) {
    if (!Start()) {
      sigaction(SIGTSTP, &previousStop, nullptr);
      const char* term = std::getenv("TERM");
      problem_ = "the terminal \"" + std::string(term != nullptr ? term : "") + "\" cannot be used";
      return false;
    }
  } else {
    reset_prog_mode();
    clearok(curscr, TRUE);
  }
  if (resizePipe[0] < 0 && pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    resizePipe[0] = resizePipe[1] = -1;
  struct sigaction windowChange {};
  windowChange.sa_handler = OnWindowChange;
  sigemptyset(&windowChange.sa_mask);
  windowChange.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &windowChange, &previousWindowChange);
  entered_ = true;
  fullScreen = true;
  WriteAll(kOutputFd, pasteOn_);
  TakeResize();  // the terminal may have changed size while the program was away
  Draw();
  return true;
}

bool NcursesTerminal::Start() {
  UnicodeScreen();
  userModesSaved = tcgetattr(kInputFd, &userModes) == 0;
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) return false;
  set_term(screen_);
  // Keys are read raw and decoded here: the terminal databases disagree on the keys' numbers,
  // and the decoder knows every family's sequences with or without them.
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // ncurses would otherwise put off an update while input is waiting.
  typeahead(-1);
  escapeDelayMs_ = EscapeDelayMs();
  set_escdelay(escapeDelayMs_);
  if (has_colors() && start_color() == OK) {
    use_default_colors();  // the area beside the screen and the notice keep the user's colours
    colours_ = COLORS >= 16 ? 16 : 8;
  }
  LearnTerminal();
  if (!Capability(tigetstr("smcup"))) clearBytes_ = WithoutPadding(tigetstr("clear"));
  // Normal attributes, the normal cursor (and its normal style), the normal screen (or a
  // cleared one).
  leaveLength = 0;
  AppendLeaveBytes(tigetstr("sgr0"));
  AppendLeaveBytes(tigetstr("cnorm"));
  if (cursorStyleSequences_) {
    const char* reset = tigetstr("Se");
    AppendLeaveBytes(Capability(reset) ? reset : "\x1b[0 q");
  }
  AppendLeaveBytes(pasteOff_.c_str());
  AppendLeaveBytes(tigetstr("rmcup"));
  AppendLeaveBytes(clearBytes_.c_str());
  host::AddLockFreeRestore(LeaveWithoutLocks);
  // Until its screen has once been left and come back to, ncurses sends what it has at every
  // cursor move of an update: a write to the terminal for every changed stretch. Leaving it
  // now, before anything is drawn, has the first update come back to it and the later ones
  // go out in one write each.
  endwin();
  return true;
}

void NcursesTerminal::LearnTerminal() {
  for (const NamedKey& named : TerminalDatabaseKeys()) {
    const char* sequence = tigetstr(named.capability);
    if (Capability(sequence)) decoder_.AddSequence(sequence, named.key);
  }
  const char* term = std::getenv("TERM");
  cursorStyleSequences_ = Capability(tigetstr("Ss")) || StartsWith(term, "xterm") ||
                          StartsWith(term, "tmux") || StartsWith(term, "screen");
  // Bracketed paste, so that a paste arrives whole and as text: the database's BE and BD, or
  // xterm's mode 2004 in the families that have it (the Linux console has not).
  const char* pasteOn = tigetstr("BE");
  const char* pasteOff = tigetstr("BD");
  if (Capability(pasteOn) && Capability(pasteOff)) {
    pasteOn_ = WithoutPadding(pasteOn);
    pasteOff_ = WithoutPadding(pasteOff);
  } else if (StartsWith(term, "xterm") || StartsWith(term, "tmux") || StartsWith(term, "screen") ||
             StartsWith(term, "rxvt")) {
    pasteOn_ = "\x1b[?2004h";
    pasteOff_ = "\x1b[?2004l";
  }
}

void NcursesTerminal::Leave() {
  if (!entered_) return;
  if (host::RunTimeErrorRaised()) {
    // The error may have struck inside ncurses: the prepared bytes and modes only.
    LeaveWithoutLocks();
    entered_ = false;
    return;
  }
  fullScreen = false;
  speaker_.Tone(0);
  curs_set(1);
  visibility_ = -1;
  endwin();
  WriteAll(kOutputFd, pasteOff_);
  if (cursorStyleSent_) {
    const char* reset = tigetstr("Se");
    WriteAll(kOutputFd, Capability(reset) ? reset : "\x1b[0 q");
    cursorStyleSent_ = false;
  }
  WriteAll(kOutputFd, clearBytes_);
  sigaction(SIGWINCH, &previousWindowChange, nullptr);
  sigaction(SIGTSTP, &previousStop, nullptr);
  entered_ = false;
  redrawAll_ = true;
}

void NcursesTerminal::TakeResize() {
  TakeResizeSignal();
  winsize size{};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  redrawAll_ = true;
  noticeShown_ = false;
}

void NcursesTerminal::Show(const TextMemory& memory) {
  // The waits show the screen many times a second; one that has not changed since it was drawn
  // costs nothing.
  const bool changed = memory != memory_;
  memory_ = memory;
  if (!entered_ || gone_) return;
  if (resizeSignalled && TakeResizeSignal()) {
    TakeResize();
  } else if (!changed && !redrawAll_) {
    return;
  }
  Draw();
}

void NcursesTerminal::Draw() {
  if (LINES < kRows || COLS < kColumns) {
    if (!noticeShown_) DrawNotice();
    return;
  }
  if (redrawAll_) erase();
  for (int first = 0; first < host::kCells; first += kColumns) {
    // An update changes a few cells: the rows it did not touch are passed over whole.
    if (!redrawAll_ && SameCells(&memory_.cells[first], &shown_[first], kColumns)) continue;
    for (int i = first; i < first + kColumns; ++i) {
      if (redrawAll_ || memory_.cells[i] != shown_[i]) {
        PutCell(i);
        shown_[i] = memory_.cells[i];
      }
    }
  }
  redrawAll_ = false;
  PlaceCursor();
  wnoutrefresh(stdscr);
  doupdate();
  const bool visible = visibility_ > 0;
  if (cursorStyleSequences_ && visible &&
      (cursorStyleStale_ || styleShown_ != memory_.cursorShape)) {
    // DECSCUSR: 1 blinking block, 3 blinking underline, as the PC's cursor blinks.
    const int style = memory_.cursorShape == host::CursorShape::Block ? 1 : 3;
    const char* set = tigetstr("Ss");
    const char* sequence = Capability(set) ? tiparm(set, style) : nullptr;
    WriteAll(kOutputFd,
             sequence != nullptr ? std::string(sequence) : "\x1b[" + std::to_string(style) + " q");
    styleShown_ = memory_.cursorShape;
    cursorStyleSent_ = true;
    cursorStyleStale_ = false;
  }
}

void NcursesTerminal::DrawNotice() {
  erase();
  // Word-wrapped to the width there is.
  std::string_view rest = kNoticeText;
  int row = 0;
  const int width = std::max(COLS, 1);
  while (!rest.empty() && row < LINES) {
    std::size_t take = rest.size();
    if (take > static_cast<std::size_t>(width)) {
      take = rest.rfind(' ', width);
      if (take == std::string_view::npos || take == 0) take = width;
    }
    mvaddnstr(row++, 0, rest.data(), static_cast<int>(take));
    rest.remove_prefix(take);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  if (visibility_ != 0) {
    leaveok(stdscr, curs_set(0) != ERR ? TRUE : FALSE);
    visibility_ = 0;
  }
  wnoutrefresh(stdscr);
  doupdate();
  noticeShown_ = true;
  redrawAll_ = true;
}

void NcursesTerminal::PutCell(int index) {
  const Cell cell = memory_.cells[index];
  const CellLook look = LookOf(cell.attr, colours_);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.blink) attributes |= A_BLINK;
  if (look.reverse) attributes |= A_REVERSE;
  const short pair = colours_ > 0 ? PairFor(look.foreground, look.background) : 0;
  const int row = index / kColumns;
  const int column = index % kColumns;
  const std::uint8_t ch = look.blank ? ' ' : cell.ch;
  // The bottom right cell reports an error on a terminal of exactly 80x25 (the cursor cannot
  // move past it), but the cell is drawn.
  if (UnicodeScreen()) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), L'\0'};
    cchar_t wide{};
    setcchar(&wide, text, attributes, pair, nullptr);
    mvadd_wch(row, column, &wide);
  } else {
    const Cp437Fallback fallback = FallbackOf(ch);
    const chtype narrow = fallback.lineDrawing != 0
                              ? NCURSES_ACS(fallback.lineDrawing)
                              : static_cast<chtype>(static_cast<unsigned char>(fallback.ascii));
    mvaddch(row, column, narrow | attributes | COLOR_PAIR(pair));
  }
}

// Pairs are made as colours are first used: the screen uses at most 128 combinations. Where the
// terminal has fewer pairs, a combination past them takes one with its background.
short NcursesTerminal::PairFor(int foreground, int background) {
  short& pair = pairs_[foreground * 8 + background];
  if (pair != 0) return pair;
  if (nextPair_ < COLOR_PAIRS &&
      init_pair(static_cast<short>(nextPair_), static_cast<short>(foreground),
                static_cast<short>(background)) == OK) {
    pair = static_cast<short>(nextPair_++);
    return pair;
  }
  for (int other = 0; other < 16; ++other)
    if (pairs_[other * 8 + background] != 0) return pair = pairs_[other * 8 + background];
  return 0;
}

void NcursesTerminal::PlaceCursor() {
  const bool onScreen = memory_.cursorRow >= 0 && memory_.cursorRow < kRows &&
                        memory_.cursorColumn >= 0 && memory_.cursorColumn < kColumns;
  int visibility = 0;
  // A terminal that cannot hide its cursor keeps it out of the way in the bottom right corner.
  move(kRows - 1, kColumns - 1);
  if (onScreen && memory_.cursorShape != host::CursorShape::Hidden) {
    move(memory_.cursorRow, memory_.cursorColumn);
    // Without cursor-style sequences the shape is the terminal's normal and very visible cursor.
    visibility =
        (!cursorStyleSequences_ && memory_.cursorShape == host::CursorShape::Block) ? 2 : 1;
  }
  if (visibility != visibility_) {
    const bool set = curs_set(visibility) != ERR;
    if (!set && visibility == 2) curs_set(1);
    // A cursor that could be hidden is left where each update ends: moving it to the corner
    // would cost every update a second cursor motion, which ncurses works out anew each time.
    leaveok(stdscr, set && visibility == 0 ? TRUE : FALSE);
    visibility_ = visibility;
    cursorStyleStale_ = true;  // xterm's normal cursor (cnorm) stops the blinking
  }
}

bool NcursesTerminal::Poll(KeyQueue& queue, int timeoutMs) {
  if (host::EndRequested() || gone_) return false;
  // The waits look at the keys several times a block; a look without waiting that comes within
  // 10 ms of one that found nothing finds nothing either (a key typed meanwhile is found by the
  // next look after that, and at once by any wait for a key), as a keyboard's own scan and
  // debounce take about that long.
  const auto lookedAt = host::SteadyNow();
  const bool looking = timeoutMs <= 0 && !decoder_.Holding();
  if (looking && lookedAt - lastEmptyLook_ < kLookInterval) return false;
  const long long deadline = NowMs() + std::max(timeoutMs, 0);
  std::vector<Keystroke> keys;
  std::vector<Keystroke> decoded;
  bool refused = false;  // keys came, and were dropped: the wait ends as for keys
  int reads = 0;
  for (;;) {
    const long long now = NowMs();
    if (decoder_.Holding() && now >= lastInputMs_ + escapeDelayMs_) {
      decoder_.Flush(decoded);
      refused |= MoveOrDrop(decoded, keys);
    }
    const bool typed = !keys.empty() || refused;
    long long until = typed ? now : deadline;
    if (decoder_.Holding()) until = std::min(until, lastInputMs_ + escapeDelayMs_);
    const int wait = static_cast<int>(std::clamp(until - now, 0LL, 1LL << 30));

    pollfd fds[] = {{host::EndRequestFd(), POLLIN, 0},
                    {entered_ ? kInputFd : -1, POLLIN, 0},
                    {entered_ ? resizePipe[0] : -1, POLLIN, 0}};
    const int ready = poll(fds, std::size(fds), wait);
    if (ready < 0 && errno != EINTR) break;
    if (host::EndRequested() || (fds[0].revents & POLLIN)) return false;
    if (ready > 0 && (fds[2].revents & POLLIN)) {
      TakeResize();
      Draw();
    }
    if (ready > 0 && fds[1].revents != 0) {
      if (!ReadInput(decoded)) {
        gone_ = true;
        host::RequestEnd();
        return false;
      }
      refused |= MoveOrDrop(decoded, keys);
      ++reads;
    }
    // A held Esc that has become due is flushed at the top; otherwise the wait ends at its
    // limit, or once keys came and what else had arrived with them is read (a flood of input
    // does not hold the wait beyond that).
    const long long after = NowMs();
    if (decoder_.Holding() && after >= lastInputMs_ + escapeDelayMs_) continue;
    if (after >= deadline) break;
    if ((!keys.empty() || refused) && (ready == 0 || reads >= kMostReadsAfterKeys)) break;
  }
  for (const Keystroke& key : keys) queue.Push(key);
  refusedKeys_ |= refused;
  if (looking && keys.empty() && !refused && !decoder_.Holding()) lastEmptyLook_ = lookedAt;
  return !keys.empty();
}

bool NcursesTerminal::ScreenHidden() const {
  return entered_ && (LINES < kRows || COLS < kColumns);
}

// Moves the keys just decoded over to `keys`, or drops them while the notice stands in place of
// the screen, so that nothing happens that the user cannot see. True when it dropped keys.
bool NcursesTerminal::MoveOrDrop(std::vector<Keystroke>& decoded, std::vector<Keystroke>& keys) {
  const bool dropped = !decoded.empty() && ScreenHidden();
  if (!dropped) keys.insert(keys.end(), decoded.begin(), decoded.end());
  decoded.clear();
  return dropped;
}

bool NcursesTerminal::TakeRefusedKeys() {
  const bool refused = refusedKeys_;
  refusedKeys_ = false;
  return refused;
}

// Reads what the terminal sent into the decoder. False when the terminal went away (end of
// file, an I/O error, a hang-up).
bool NcursesTerminal::ReadInput(std::vector<Keystroke>& keys) {
  char buffer[512];
  ssize_t got;
  do {
    got = read(kInputFd, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (got <= 0) return false;
  lastInputMs_ = NowMs();
  decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), keys);
  return true;
}

void NcursesTerminal::Tone(unsigned hz) {
  if (HasSpeaker()) speaker_.Tone(hz);
}

void NcursesTerminal::Bell() {
  if (entered_) {
    beep();
  } else {
    WriteAll(kOutputFd, "\a");
  }
}

bool NcursesTerminal::HasSpeaker() {
  if (!speakerChecked_) {
    speakerChecked_ = true;
    const char* term = std::getenv("TERM");
    if (StartsWith(term, "linux") && isatty(kInputFd)) speaker_.Open(kInputFd);
  }
  return speaker_.Present();
}

void NcursesTerminal::PrintOnNormalScreen(const Cell* cells, int count) {
  const bool unicode = UnicodeScreen();
  // Before the terminal was ever entered its colours are unknown: the colour codes are harmless.
  const int colours = screen_ != nullptr ? colours_ : 16;
  std::string out;
  for (int start = 0; start < count; start += kColumns) {
    int attribute = -1;
    for (int i = start; i < std::min(count, start + kColumns); ++i) {
      if (cells[i].attr != attribute) {
        attribute = cells[i].attr;
        out += SelectGraphicRendition(cells[i].attr, colours);
      }
      if (unicode) {
        AppendUtf8(out, Cp437ToUnicode(cells[i].ch));
      } else {
        out += FallbackOf(cells[i].ch).ascii;
      }
    }
    out += "\x1b[0m\n";
  }
  // After a run-time error another thread, stopped where it was, may hold the stream's lock.
  if (!host::RunTimeErrorRaised()) std::fflush(stdout);
  WriteAll(kOutputFd, out);
}

}  // namespace terminal
