// The real terminal on a pseudo-terminal read back through libvterm. This test program starts
// itself again as the probe: a tiny full-screen program that shows a fixed screen through
// NcursesTerminal, writes the codes of the keys it reads on its bottom rows and rings the bell
// for keys the terminal refused.
#include "terminal/ncurses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_codes.h"
#include "host/run_time.h"
#include "host/text_memory.h"
#include "terminal/cp437.h"
#include "tests/support/vterm_harness.h"

using namespace host::key_codes;

namespace {

constexpr const char* kProbeVariable = "KAVELLA_TERMINAL_PROBE";

// Attributes shown in row 6 from column 1 on, one cell each.
constexpr std::uint8_t kSampleAttributes[] = {0x07, 0x0F, 0x70, 0x1E, 0x4F, 0x71,
                                              0x3E, 0x9F, 0x20, 0x74, 0x17};
constexpr int kSampleRow = 5;               // 0-based
constexpr int kFirstLogRow = 20;            // 0-based; the log fills rows 21 to 25
constexpr host::KeyCode kQuit = 17;         // Ctrl-Q: leave and print on the normal screen
constexpr host::KeyCode kParkCursor = 14;   // Ctrl-N
constexpr host::KeyCode kUnparkCursor = 2;  // Ctrl-B
constexpr int kExitOnEndRequest = 5;

void Log(host::TextMemory& video, int& position, host::KeyCode key) {
  const std::string text = std::to_string(key) + " ";
  for (char c : text) {
    video.cells[kFirstLogRow * host::kColumns + position] = {static_cast<std::uint8_t>(c), 0x1F};
    position = (position + 1) % (5 * host::kColumns);
  }
}

int RunProbe() {
  host::InstallFaultHandlers();
  terminal::NcursesTerminal terminal;
  if (!terminal.Enter()) return 3;
  host::TextMemory& video = host::Video();
  for (int ch = 0; ch < 256; ++ch) video.cells[ch] = {static_cast<std::uint8_t>(ch), 0x07};
  for (std::size_t i = 0; i < std::size(kSampleAttributes); ++i)
    video.cells[kSampleRow * host::kColumns + i] = {'X', kSampleAttributes[i]};
  video.cursorRow = kFirstLogRow - 1;
  video.cursorColumn = 0;
  int logPosition = 0;
  host::KeyQueue queue;
  for (;;) {
    terminal.Show(video);
    terminal.Poll(queue, 60000);
    if (terminal.TakeRefusedKeys()) terminal.Bell();
    if (host::EndRequested()) {
      terminal.Leave();
      return kExitOnEndRequest;
    }
    while (!queue.Empty()) {
      const host::KeyCode key = queue.Pop().Code();
      if (key == kQuit) {
        terminal.Leave();
        terminal.Leave();
        host::Cell report[2 * host::kColumns];
        for (int i = 0; i < 2 * host::kColumns; ++i)
          report[i] = i < host::kColumns ? host::Cell{0xCD, 0x0F} : host::Cell{'r', 0x07};
        terminal.PrintOnNormalScreen(report, 2 * host::kColumns);
        return 0;
      }
      if (key == kParkCursor) video.cursorRow = video.cursorColumn = 255;
      if (key == kUnparkCursor) video.cursorRow = kFirstLogRow - 1, video.cursorColumn = 0;
      Log(video, logPosition, key);
    }
  }
}

const bool probeStarted = [] {
  if (std::getenv(kProbeVariable) != nullptr) std::_Exit(RunProbe());
  return false;
}();

std::string ThisProgram() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

e2e::LaunchOptions Probe(const std::string& term, bool utf8Locale = true) {
  e2e::LaunchOptions options;
  options.program = ThisProgram();
  options.term = term;
  options.environment[kProbeVariable] = "1";
  if (!utf8Locale) options.environment["LANG"] = std::nullopt;
  return options;
}

std::string LogText(const e2e::VtermHarness& terminal) {
  std::string text;
  for (int row = kFirstLogRow + 1; row <= host::kRows; ++row) text += terminal.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct Screen {
  const char* term;
  bool utf8Locale;
  bool alternateScreen;
  bool hidesCursor = true;
};

void PrintTo(const Screen& screen, std::ostream* out) {
  *out << screen.term << (screen.utf8Locale ? "" : " in the C locale");
}

class GlyphsAndColours : public testing::TestWithParam<Screen> {};

TEST_P(GlyphsAndColours, EveryCellAsTheTextMemoryHasIt) {
  const Screen& screen = GetParam();
  e2e::VtermHarness terminal(Probe(screen.term, screen.utf8Locale));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.CellAt(17, 1).character == U'\u25BA'; }))
      << terminal.ScreenDump();
  terminal.WaitUntil([&] { return terminal.CellAt(11, 6).character == U'X'; });
  for (int ch = 0; ch < 256; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(terminal.CellAt(ch % 80 + 1, ch / 80 + 1).character,
              terminal::Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
  }
  const bool colours = std::string(screen.term) != "vt100";
  for (std::size_t i = 0; i < std::size(kSampleAttributes); ++i) {
    const std::uint8_t attribute = kSampleAttributes[i];
    if (!colours && attribute != 0x07 && attribute != 0x0F && attribute != 0x70) continue;
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(attribute));
    EXPECT_EQ(terminal.CellAt(static_cast<int>(i) + 1, kSampleRow + 1).PcAttribute(), attribute);
  }
  EXPECT_EQ(terminal.OnAlternateScreen(), screen.alternateScreen);
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorRow(), kFirstLogRow);
  EXPECT_EQ(terminal.CursorColumn(), 1);

  // The parked cursor is hidden; a terminal that cannot hide it has it in the bottom right.
  terminal.Type("\x0e");
  EXPECT_TRUE(terminal.WaitUntil([&] {
    return !terminal.CursorVisible() ||
           (!screen.hidesCursor && terminal.CursorRow() == 25 && terminal.CursorColumn() == 80);
  }));
  terminal.Type("\x02");
  EXPECT_TRUE(terminal.WaitUntil([&] { return terminal.CursorVisible(); }));
}

INSTANTIATE_TEST_SUITE_P(Terminals, GlyphsAndColours,
                         testing::Values(Screen{"xterm-256color", true, true},
                                         Screen{"tmux-256color", true, true},
                                         // An empty locale is switched to UTF-8 for the glyphs.
                                         Screen{"xterm-256color", false, true},
                                         // Eight colours: bright foregrounds as bold.
                                         Screen{"linux", true, false}, Screen{"xterm", true, true},
                                         // No colours: normal, bold and reverse.
                                         Screen{"vt100", true, false, false}),
                         [](const testing::TestParamInfo<Screen>& row) {
                           std::string name =
                               std::string(row.param.term) + (row.param.utf8Locale ? "" : "_C");
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// Each burst is written in one piece, and its keys' codes are awaited before the next.
// Bytes the terminal sends at once, and the key codes the probe then logs.
struct Burst {
  std::string bytes;
  std::vector<host::KeyCode> codes;
};

// The codes as the probe logs them: decimal, one blank between.
std::string CodesText(const std::vector<host::KeyCode>& codes) {
  std::string text;
  for (host::KeyCode code : codes) text += (text.empty() ? "" : " ") + std::to_string(code);
  return text;
}

struct Typing {
  const char* term;
  std::vector<Burst> bursts;
};

void PrintTo(const Typing& typing, std::ostream* out) { *out << typing.term; }

class KeysOnTheTerminal : public testing::TestWithParam<Typing> {};

TEST_P(KeysOnTheTerminal, ArriveAsTheirCodes) {
  const Typing& typing = GetParam();
  e2e::VtermHarness terminal(Probe(typing.term));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.CellAt(17, 1).character == U'\u25BA'; }));
  std::string expected;
  for (const Burst& burst : typing.bursts) {
    terminal.Type(burst.bytes);
    expected += CodesText(burst.codes) + " ";
    const std::string wanted = expected.substr(0, expected.size() - 1);
    ASSERT_TRUE(terminal.WaitUntil([&] { return LogText(terminal) == wanted; }))
        << "after " << CodesText(burst.codes) << ": " << LogText(terminal);
  }
  EXPECT_TRUE(terminal.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Families, KeysOnTheTerminal,
    testing::Values(Typing{"xterm-256color",
                           {{"\x1bOP", {kKeyF1}},
                            {"\x1b[20~\x1b[21~", {kKeyF9, kKeyF10}},
                            {"\x1b", {kKeyEsc}},  // a lone Esc, after the escape delay
                            {"\r\t\x1b[Z\x7f\x08\x14\x19",
                             {kKeyEnter, kKeyTab, kKeyShiftTab, kKeyBackspace, kKeyBackspace,
                              kKeyCtrlT, kKeyCtrlY}},
                            {"\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
                             {kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn, kKeyIns, kKeyDel}},
                            {"\x1b[A\x1b[B\x1b[D\x1b[C", {kKeyUp, kKeyDown, kKeyLeft, kKeyRight}},
                            {"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F",
                             {kKeyCtrlLeft, kKeyCtrlRight, kKeyCtrlHome, kKeyCtrlEnd}},
                            // The signal keys (Ctrl-C, Ctrl-Z, Ctrl-Backslash) are plain keys.
                            {"\x03\x1a\x1c", {3, 26, 28}},
                            // e acute and a umlaut in code page 437; the euro sign has none.
                            {"\xc3\xa9\xc3\xa4\xe2\x82\xac", {0x82, 0x84}},
                            {"\x1bOH\x1bOF", {kKeyHome, kKeyEnd}}}},
                    // The Linux console's F1 and Home/End; its database's Shift-Tab is looked up.
                    Typing{"linux",
                           {{"\x1b[[A", {kKeyF1}},
                            {"\x1b[1~\x1b[4~", {kKeyHome, kKeyEnd}},
                            {"\x1b\t", {kKeyShiftTab}},
                            {"\x1b[20~\x1b[21~", {kKeyF9, kKeyF10}}}},
                    Typing{"screen",
                           {{"\x1bOA\x1bOB", {kKeyUp, kKeyDown}},
                            {"\x1b[1~\x1b[4~", {kKeyHome, kKeyEnd}}}},
                    Typing{"rxvt",
                           {{"\x1bOd\x1bOc", {kKeyCtrlLeft, kKeyCtrlRight}},
                            {"\x1b[7^\x1b[8^", {kKeyCtrlHome, kKeyCtrlEnd}}}}),
    [](const testing::TestParamInfo<Typing>& row) {
      std::string name = row.param.term;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST(RealTerminal, LeavesAndPrintsOnTheNormalScreen) {
  e2e::VtermHarness terminal(Probe("xterm-256color"));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  // Ctrl-Q is XON to a terminal not yet made raw: it is typed once the first screen is drawn.
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.CellAt(17, 1).character == U'\u25BA'; }));
  terminal.Type("\x11");
  const e2e::ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(0)) << status;
  EXPECT_FALSE(terminal.OnAlternateScreen());
  const auto frame = terminal.Find("\u2550\u2550\u2550\u2550");
  ASSERT_TRUE(frame.has_value()) << terminal.ScreenDump();
  const int row = frame->first;
  EXPECT_EQ(terminal.CellAt(1, row).PcAttribute(), 0x0F);
  EXPECT_EQ(terminal.CellAt(80, row).PcAttribute(), 0x0F);
  EXPECT_EQ(terminal.CellAt(1, row + 1).character, U'r');
  EXPECT_EQ(terminal.CellAt(1, row + 1).PcAttribute(), 0x07);
}

TEST(RealTerminal, EndRequestWakesTheWait) {
  e2e::VtermHarness terminal(Probe("xterm-256color"));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.OnAlternateScreen(); }));
  kill(terminal.Pid(), SIGTERM);
  // The probe waits up to a minute for a key; only the end request ends it within the limit.
  const e2e::ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(kExitOnEndRequest)) << status;
  EXPECT_FALSE(terminal.OnAlternateScreen());
}

// Runs `body` in a child whose standard input is /dev/null and whose standard output is a
// pipe; gives the exit code and what it wrote.
std::pair<int, std::string> RunWithoutTerminal(int (*body)()) {
  int output[2];
  if (pipe(output) != 0) return {-1, ""};
  // The child would otherwise write out what this program still holds in its buffer.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    std::_Exit(body());
  }
  close(output[1]);
  std::string written;
  char buffer[4096];
  ssize_t got;
  while ((got = read(output[0], buffer, sizeof buffer)) > 0) written.append(buffer, got);
  close(output[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, written};
}

TEST(RealTerminal, RefusesWhatIsNotATerminal) {
  const auto [code, written] = RunWithoutTerminal([] {
    terminal::NcursesTerminal terminal;
    const bool entered = terminal.Enter();
    terminal.Leave();
    host::KeyQueue queue;
    terminal.Poll(queue, 0);
    terminal.Show(host::Video());
    if (entered) return 1;
    return terminal.Problem() == "standard input is not a terminal" ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(written, "");
}

// Keys typed behind the notice for a too small terminal never come out of Poll; they are
// reported as refused (the probe rings the bell for them). Once the terminal is large enough
// the keys come through again.
TEST(RealTerminal, RefusesKeysWhileTheScreenIsHidden) {
  e2e::LaunchOptions options = Probe("xterm-256color");
  options.rows = 24;
  e2e::VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitForText("at least 80 columns")) << terminal.ScreenDump();
  for (std::string_view typed : {"a", "\x1b[A", "\x1b"}) {
    const int bells = terminal.Bells();
    terminal.Type(typed);
    ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.Bells() > bells; }))
        << testing::PrintToString(std::string(typed));
  }
  terminal.Resize(80, 25);
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.CellAt(17, 1).character == U'\u25BA'; }))
      << terminal.ScreenDump();
  const int bells = terminal.Bells();
  terminal.Type("b");
  EXPECT_TRUE(terminal.WaitUntil([&] { return !LogText(terminal).empty(); }));
  EXPECT_EQ(LogText(terminal), "98");
  EXPECT_EQ(terminal.Bells(), bells);
}

TEST(RealTerminal, PrintsRowsWithColoursAndAResetEach) {
  const auto [code, written] = RunWithoutTerminal([] {
    terminal::NcursesTerminal terminal;
    host::Cell cells[2 * host::kColumns];
    for (int i = 0; i < 2 * host::kColumns; ++i) cells[i] = {' ', 0x07};
    cells[0] = {0xC9, 0x0F};
    cells[1] = {0xCD, 0x0F};
    cells[host::kColumns] = {0x00, 0x1E};
    terminal.PrintOnNormalScreen(cells, 2 * host::kColumns);
    return 0;
  });
  EXPECT_EQ(code, 0);
  const std::string bright = "\x1b[0;1;37;97;40m";
  const std::string grey = "\x1b[0;37;40m";
  const std::string expected = bright + "\u2554\u2550" + grey + std::string(78, ' ') + "\x1b[0m\n" +
                               "\x1b[0;1;33;93;44m " + grey + std::string(79, ' ') + "\x1b[0m\n";
  EXPECT_EQ(written, expected);
}

}  // namespace
