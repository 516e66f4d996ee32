// SIGTERM, SIGHUP and the other signals whose default would end the program (SIGINT, SIGQUIT,
// SIGUSR1, SIGALRM, a real-time one) in the middle of a transfer, sent to the real program on a
// real terminal: it ends on its normal way out with exit code 0 within a second, gives the terminal
// back with its modes as they were, lets go of the serial line (another program can lock it at
// once), leaves a download's dump file as it was and removes an upload's incomplete one (the
// register still holds the data; a partial file kept would later pass for a whole dump).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/terminal_modes.h"
#include "tests/support/transfer_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

struct SignalRow {
  const char* name;
  Direction direction;
  int signal;
  std::string faults;  // the simulator's options that hold the transfer where the signal comes
  int records;
  std::string_view shownWhenSent;     // the signal goes once this is on the screen
  std::string_view answerFirst = "";  // typed to reach that point, after the first message
  bool begins = true;                 // F10 starts the transfer before the signal
};

void PrintTo(const SignalRow& row, std::ostream* out) { *out << row.name; }

// 550 blocks in, all 550 records are in the upload's temporary and the register stalls.
constexpr std::string_view kUploadStalled = "bytes uploaded - 37400";
// 5 blocks in, the temporary holds 5 records.
constexpr std::string_view kUploadStalledEarly = "bytes uploaded - 340";
constexpr std::string_view kDownloadStalled = "bytes downloaded - 340";

std::vector<SignalRow> SignalRows() {
  return {
      {.name = "UploadSigterm",
       .direction = Direction::Upload,
       .signal = SIGTERM,
       .faults = "--stall-after 550",
       .records = 600,
       .shownWhenSent = kUploadStalled},
      {.name = "UploadSighup",
       .direction = Direction::Upload,
       .signal = SIGHUP,
       .faults = "--stall-after 550",
       .records = 600,
       .shownWhenSent = kUploadStalled},
      // The other signals whose default would end the program end it as SIGTERM does: from
      // `kill`, a process manager, a timer.
      {.name = "UploadSigint",
       .direction = Direction::Upload,
       .signal = SIGINT,
       .faults = "--stall-after 5",
       .records = 20,
       .shownWhenSent = kUploadStalledEarly},
      {.name = "UploadSigquit",
       .direction = Direction::Upload,
       .signal = SIGQUIT,
       .faults = "--stall-after 5",
       .records = 20,
       .shownWhenSent = kUploadStalledEarly},
      {.name = "UploadSigusr1",
       .direction = Direction::Upload,
       .signal = SIGUSR1,
       .faults = "--stall-after 5",
       .records = 20,
       .shownWhenSent = kUploadStalledEarly},
      {.name = "UploadSigalrm",
       .direction = Direction::Upload,
       .signal = SIGALRM,
       .faults = "--stall-after 5",
       .records = 20,
       .shownWhenSent = kUploadStalledEarly},
      {.name = "UploadRealTimeSignal",
       .direction = Direction::Upload,
       .signal = SIGRTMIN + 2,
       .faults = "--stall-after 5",
       .records = 20,
       .shownWhenSent = kUploadStalledEarly},
      // The user has not yet answered whether to keep the incomplete file.
      {.name = "UploadSigtermAtTheDeleteQuestion",
       .direction = Direction::Upload,
       .signal = SIGTERM,
       .faults = "--bad-check 3 --bad-check-sends 4",
       .records = 20,
       .shownWhenSent = "Delete incomplete ",
       .answerFirst = " "},
      // On the upload screen before F10 the dump file holds its header only, which Esc would
      // delete.
      {.name = "UploadSigtermBeforeF10",
       .direction = Direction::Upload,
       .signal = SIGTERM,
       .faults = "",
       .records = 20,
       .shownWhenSent = "Initiate  996",
       .begins = false},
      {.name = "DownloadSigterm",
       .direction = Direction::Download,
       .signal = SIGTERM,
       .faults = "--stall-after 5",
       .records = 20,
       .shownWhenSent = kDownloadStalled},
      {.name = "DownloadSighup",
       .direction = Direction::Download,
       .signal = SIGHUP,
       .faults = "--stall-after 5",
       .records = 20,
       .shownWhenSent = kDownloadStalled},
  };
}

// A descriptor of the register's line of the test's own, on which it watches the program's hold.
class LineWatch {
 public:
  explicit LineWatch(const std::string& device)
      : fd_(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
  ~LineWatch() {
    if (fd_ >= 0) close(fd_);
  }
  LineWatch(const LineWatch&) = delete;
  LineWatch& operator=(const LineWatch&) = delete;

  bool Open() const { return fd_ >= 0; }
  // True when an advisory exclusive lock can be had at once (and is given back).
  bool Lockable() const {
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return false;
    flock(fd_, LOCK_UN);
    return true;
  }
  // The terminal's exclusive mode, which keeps other programs (but root) from opening it.
  bool Exclusive() const {
    int exclusive = 0;
    return ioctl(fd_, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
  }

 private:
  int fd_;
};

class SignalMidTransfer : public ::testing::TestWithParam<SignalRow> {};

TEST_P(SignalMidTransfer, EndsTheNormalWayGivingBackTerminalLineAndFiles) {
  const SignalRow& row = GetParam();
  const TerminalModes before = ModesOfAFreshTerminal();
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  ASSERT_TRUE(program.MakeDirectory("dumps"));
  const std::string source = program.Directory() + "SOURCE.DMP";
  const std::string dumpFile = program.Directory() + "dumps/KAVELLA.DMP";
  ASSERT_TRUE(
      WriteNumberedDumpFile(row.direction == Direction::Upload ? source : dumpFile, row.records));
  const std::optional<std::string> original = FileBytes(dumpFile);

  RegisterSimulator simulator;
  const std::string job = row.direction == Direction::Upload
                              ? "--job 996 --file " + source
                              : "--job 998 --out " + program.Directory() + "RECEIVED.DMP";
  ASSERT_TRUE(simulator.Start(job + " --answer-timeout 60 " + row.faults));
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory() + "dumps";
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  const std::string device = TerminalOf(terminal.Pid());
  ASSERT_NE(device, "");
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(OpenTransferScreen(terminal, row.direction)) << terminal.ScreenDump();
  if (row.begins) BeginTransfer(terminal);
  if (!row.answerFirst.empty()) {
    ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenContains("Press any key"); }))
        << terminal.ScreenDump();
    terminal.Type(row.answerFirst);
  }
  ASSERT_TRUE(terminal.WaitForText(row.shownWhenSent)) << terminal.ScreenDump();
  // Every record shown is in the upload's temporary; the name stays as it was till the end.
  const std::string temporary = program.Directory() + "dumps/.KAVELLA.DMP.part";
  constexpr std::string_view kUploaded = "bytes uploaded - ";
  if (row.shownWhenSent.substr(0, kUploaded.size()) == kUploaded) {
    const std::string_view shown = row.shownWhenSent.substr(kUploaded.size());
    const std::optional<std::string> partial = FileBytes(temporary);
    ASSERT_TRUE(partial);
    EXPECT_EQ(std::to_string(partial->size() - kDumpHeaderBytes), shown);
    EXPECT_FALSE(FileBytes(dumpFile));
  }

  // Root opens a line in exclusive mode all the same; anyone else is refused, which holds too.
  LineWatch line(simulator.device());
  if (line.Open()) {
    EXPECT_FALSE(line.Lockable()) << "the program does not hold the line";
  } else {
    EXPECT_EQ(errno, EBUSY) << strerror(errno);
  }

  ASSERT_EQ(kill(terminal.Pid(), row.signal), 0);
  const auto sent = Steady::now();
  const ExitStatus status = terminal.WaitForExit();
  const auto took = Steady::now() - sent;
  EXPECT_TRUE(status.ExitedWith(0)) << status << "\n" << terminal.ScreenDump();
  EXPECT_LT(took, 1s);
  std::cout << "[ measured ] " << row.name << ": signal to exit "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";

  EXPECT_FALSE(terminal.OnAlternateScreen());
  TerminalModes after;
  ASSERT_TRUE(ReadTerminalModes(device, after));
  EXPECT_EQ(after, before);
  if (line.Open()) {
    EXPECT_TRUE(line.Lockable()) << "the line is still locked";
    EXPECT_FALSE(line.Exclusive()) << "the line is still in exclusive mode";
  }

  if (row.direction == Direction::Upload) {
    EXPECT_FALSE(FileBytes(dumpFile)) << "the incomplete dump file was put in place";
    EXPECT_FALSE(FileBytes(temporary)) << "the incomplete dump file was kept";
  } else {
    EXPECT_EQ(FileBytes(dumpFile), original) << "the download changed its dump file";
  }
}

std::string RowName(const ::testing::TestParamInfo<SignalRow>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Signals, SignalMidTransfer, ::testing::ValuesIn(SignalRows()), RowName);

}  // namespace
}  // namespace e2e
