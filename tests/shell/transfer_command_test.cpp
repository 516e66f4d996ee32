// kavella upload and kavella download as a script runs them: the program as a process against
// the register simulator, its standard error on a pipe or a pseudo-terminal, the dump files
// compared byte for byte, and the exit status and message of every kind of failure.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/shell_process.h"
#include "tests/support/transfer_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::Direction;
using e2e::ErrorStream;

// Fixture giving each test a program copy in a temporary directory of its own. The program runs
// with that directory as its working directory, so a bare name such as shop.DMP on its command
// line and PathOf("shop.DMP") in the test mean the same file.
class ShellTransferTest : public ::testing::Test {
 protected:
  // The fatal assertion here keeps a test body from running against a copy that could not be made.
  // PathOf adds no separator, so it relies on the directory's name ending in a slash.
  void SetUp() override {
    ASSERT_TRUE(program_.Ready());
    directory_ = program_.Directory();
  }

  std::string PathOf(const std::string& name) const { return directory_ + name; }

  // Runs the program's command to its end; its exit status.
  int Run(const std::vector<std::string>& arguments, ErrorStream stream = ErrorStream::Pipe) {
    // A program that did not start gives -1, which no exit status can equal, so a row or test
    // expecting a failure cannot pass by accident.
    e2e::ShellProcess process;
    if (!process.Start(program_.Path(), arguments, directory_, stream)) return -1;
    const int status = process.Finish();
    output_ = process.Output();
    return status;
  }

  e2e::ProgramCopy program_;
  std::string directory_;
  // What the last finished run wrote; the expectations stream it so that a failing test shows the
  // program's own words.
  std::string output_;
};

// A header text is a length byte followed by its characters. With 7 at offset 29, the result is
// bytes 30 to 36, "ER-3100". The cast keeps a length byte above 127 from turning negative.
std::string HeaderField(const std::string& file, std::size_t offset) {
  return file.substr(offset + 1, static_cast<unsigned char>(file[offset]));
}

TEST_F(ShellTransferTest, UploadStoresTheRecordsAndTheHeaderOfTheOptions) {
  const std::string source = PathOf("source.DMP");
  // The simulated register sends these 600 records, so the upload's body can be compared with the
  // same numbered body afterwards.
  ASSERT_TRUE(e2e::WriteNumberedDumpFile(source, 600));
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --file " + source));

  // The model is typed in lower case and expected in capitals below. Both option forms are used,
  // and the two notes fill their fields in the order given.
  ASSERT_EQ(Run({"upload", "shop.DMP", "--model", "er-3100", "--serial=4711", "--note", "front",
                 "--note", "till two", "--date", "2026-12-24"}),
            0)
      << output_;
  EXPECT_NE(output_.find("Key in 996"), std::string::npos) << output_;
  EXPECT_NE(output_.find("Data upload was successful\nshop.DMP: 600 records\n"), std::string::npos)
      << output_;
  const auto stored = e2e::FileBytes(PathOf("shop.DMP"));
  ASSERT_TRUE(stored);
  // The header is left out of this comparison because it carries the options of this run, not
  // those of the source file.
  EXPECT_EQ(stored->substr(e2e::kDumpHeaderBytes), e2e::NumberedBody(600));
  EXPECT_EQ(stored->substr(0, 27), "\r\nKavella Data Dump File\r\n\x1a");
  // The field offsets follow from their sizes: 29, 40, 51 and 62 lie 11 apart, a length byte and
  // 10 characters, while the first note's field takes 41 bytes, from 62 to 103.
  EXPECT_EQ(HeaderField(*stored, 29), "ER-3100");
  EXPECT_EQ(HeaderField(*stored, 40), "4711");
  EXPECT_EQ(HeaderField(*stored, 51), "2026-12-24");
  EXPECT_EQ(HeaderField(*stored, 62), "front");
  EXPECT_EQ(HeaderField(*stored, 103), "till two");
}

TEST_F(ShellTransferTest, DownloadSendsEveryRecordOfTheFile) {
  ASSERT_TRUE(e2e::WriteNumberedDumpFile(PathOf("shop.DMP"), 600));
  const std::string received = PathOf("received.DMP");
  RegisterSimulator simulator;
  // The roles are turned round here: the simulator takes the records and writes them to a dump
  // file of its own, which is what gets compared.
  ASSERT_TRUE(simulator.Start("--job 998 --out " + received));

  ASSERT_EQ(Run({"download", "shop.DMP"}), 0) << output_;
  std::string report;
  // The simulator is brought to its end before its file is read, and its report explains a status
  // other than 0.
  EXPECT_EQ(simulator.Finish(report), 0) << report;
  EXPECT_NE(output_.find("Download was successful\nshop.DMP: 600 of 600 records sent\n"),
            std::string::npos)
      << output_;
  const auto got = e2e::FileBytes(received);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->substr(e2e::kDumpHeaderBytes), e2e::NumberedBody(600));
}

TEST_F(ShellTransferTest, AnExistingFileIsRefusedWithoutForce) {
  const std::string existing = "kept whole";
  ASSERT_TRUE(program_.WriteFile("shop.DMP", existing));
  // No simulator is running yet, so the refusal has to come before the program needs a register.
  EXPECT_EQ(Run({"upload", "shop.DMP"}), 3);
  EXPECT_EQ(output_, "kavella: shop.DMP exists already; --force overwrites it\n");
  // The old bytes must survive the refusal, which shows that the file was not truncated before the
  // check.
  EXPECT_EQ(e2e::FileBytes(PathOf("shop.DMP")), existing);

  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --records 5"));
  ASSERT_EQ(Run({"upload", "--force", "shop.DMP"}), 0) << output_;
  const auto stored = e2e::FileBytes(PathOf("shop.DMP"));
  ASSERT_TRUE(stored);
  // The size rules out remains of an earlier file: the header and exactly five records.
  EXPECT_EQ(stored->size(), e2e::kDumpHeaderBytes + 5 * e2e::kRecordBytes);
}

// The line options stand for the configuration's in this run, as the trace's heading shows
// the port set up; the option forms "--name VALUE" and "--name=VALUE" and a FILE after "--".
TEST_F(ShellTransferTest, LineOptionsSetThePortForThisRun) {
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --records 2"));
  // The values differ in form on purpose: joined by "=", given as the next word, and a parity in
  // capitals. After "--" the word --odd.DMP is a file name although it begins like an option.
  ASSERT_EQ(Run({"upload", "--baud=4800", "--parity", "EVEN", "--bits", "8", "--stop=2", "--trace",
                 "line.trace", "--", "--odd.DMP"}),
            0)
      << output_;
  EXPECT_TRUE(fs::exists(PathOf("--odd.DMP")));
  const auto trace = e2e::FileBytes(PathOf("line.trace"));
  ASSERT_TRUE(trace);
  EXPECT_NE(trace->find(" upload "), std::string::npos) << *trace;
  // 8E2 reads as 8 data bits, even parity and 2 stop bits, the values given above.
  EXPECT_NE(trace->find(" line 4800 8E2 "), std::string::npos) << *trace;
  EXPECT_NE(trace->find("message: Data upload was successful"), std::string::npos) << *trace;
}

// A stop signal while the upload waits for a block: the wait ends at once with the cancel (not
// the time-out that the stalled register would give 10 s later) and no file is left.
TEST_F(ShellTransferTest, AStopSignalCancelsTheUploadAndRemovesTheFile) {
  // Each signal gets a new simulator and a new process. The same file name serves all three rounds
  // because each round must end with the file gone; otherwise the next upload would be refused
  // without --force.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 996 --records 50 --stall-after 20"));
    e2e::ShellProcess process;
    ASSERT_TRUE(
        process.Start(program_.Path(), {"upload", "shop.DMP"}, directory_, ErrorStream::Terminal));
    // The progress text shows that the register has sent its 20 records and stalled, so the signal
    // meets a wait in the middle of the transfer. A terminal is used because on a pipe the
    // progress line comes too seldom to wait for.
    ASSERT_TRUE(process.AwaitText("20 records")) << process.Output();
    ASSERT_TRUE(process.Signal(signal));
    // Status 7 is the program's own exit after a cancel, so the signal was handled and did not
    // simply kill the process.
    EXPECT_EQ(process.Finish(), 7) << process.Output();
    EXPECT_NE(process.Output().find("Upload cancelled"), std::string::npos) << process.Output();
    EXPECT_EQ(process.Output().find("Timeout"), std::string::npos) << process.Output();
    EXPECT_FALSE(fs::exists(PathOf("shop.DMP")));
  }
}

// An upload that does not end well never costs the last good backup: the named file stays
// byte for byte whether the register never answers, the user stops the command or the program
// is killed outright. Only a kill leaves the temporary, which holds every record acknowledged
// and which info reports as an incomplete upload.
TEST_F(ShellTransferTest, AnUploadThatDoesNotCompleteLeavesTheOldBackupAsItWas) {
  const std::string old = e2e::NumberedBody(3) + "the last good backup";
  const std::string temporary = PathOf(".shop.DMP.part");
  const struct {
    const char* what;
    const char* simulator;
    std::vector<std::string> options = {};
    int signal;  // 0: none, the upload fails by itself
    int status;
    const char* message;
  } rows[] = {
      {.what = "a register that never answers",
       .simulator = "--job 996 --mute",
       .options = {"--wait", "1"},
       .signal = 0,
       .status = 5,
       .message =
           "shop.DMP: the old file was kept, the upload did not complete (0 records had come)"},
      {.what = "Ctrl-C",
       .simulator = "--job 996 --records 50 --stall-after 20",
       .signal = SIGINT,
       .status = 7,
       .message =
           "shop.DMP: the old file was kept, the upload did not complete (20 records had come)"},
      {.what = "SIGTERM",
       .simulator = "--job 996 --records 50 --stall-after 20",
       .signal = SIGTERM,
       .status = 7,
       .message =
           "shop.DMP: the old file was kept, the upload did not complete (20 records had come)"},
      {.what = "kill -9",
       .simulator = "--job 996 --records 50 --stall-after 20",
       .signal = SIGKILL,
       .status = 128 + SIGKILL,
       .message = ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(temporary);
    ASSERT_TRUE(program_.WriteFile("shop.DMP", old));
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start(row.simulator));
    std::vector<std::string> arguments = {"upload", "--force"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back("shop.DMP");
    e2e::ShellProcess process;
    ASSERT_TRUE(process.Start(program_.Path(), arguments, directory_, ErrorStream::Terminal));
    if (row.signal != 0) {
      ASSERT_TRUE(process.AwaitText("20 records")) << process.Output();
      EXPECT_EQ(e2e::FileBytes(PathOf("shop.DMP")), old) << "replaced before the end";
      ASSERT_TRUE(process.Signal(row.signal));
    }
    EXPECT_EQ(process.Finish(), row.status) << process.Output();
    EXPECT_NE(process.Output().find(row.message), std::string::npos) << process.Output();
    EXPECT_EQ(e2e::FileBytes(PathOf("shop.DMP")), old);
    if (row.signal != SIGKILL) {
      EXPECT_FALSE(fs::exists(temporary));
      continue;
    }
    const auto left = e2e::FileBytes(temporary);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), e2e::kDumpHeaderBytes + 20 * e2e::kRecordBytes)
        << "the records acknowledged are on disk";
    EXPECT_EQ(Run({"info", ".shop.DMP.part"}), 1) << output_;
    EXPECT_NE(output_.find("problem: .shop.DMP.part is an incomplete upload"), std::string::npos)
        << output_;
  }

  // The next upload to the name replaces the leftover and, once complete, the old file.
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --records 5"));
  ASSERT_EQ(Run({"upload", "--force", "shop.DMP"}), 0) << output_;
  const auto stored = e2e::FileBytes(PathOf("shop.DMP"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), e2e::kDumpHeaderBytes + 5 * e2e::kRecordBytes);
  EXPECT_FALSE(fs::exists(temporary));
}

// A name that is a link: the file it points at is replaced, and the link stays.
TEST_F(ShellTransferTest, AnUploadThroughALinkReplacesTheFileItNames) {
  ASSERT_TRUE(program_.MakeDirectory("real"));
  ASSERT_TRUE(program_.WriteFile("real/shop.DMP", "the last good backup"));
  fs::create_symlink("real/shop.DMP", PathOf("shop.DMP"));
  {
    // Failed: the file it points at stays whole, where it was once cut to its header.
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 996 --mute"));
    EXPECT_EQ(Run({"upload", "--force", "--wait", "1", "shop.DMP"}), 5) << output_;
    EXPECT_EQ(e2e::FileBytes(PathOf("real/shop.DMP")), "the last good backup");
  }
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --records 5"));
  ASSERT_EQ(Run({"upload", "--force", "shop.DMP"}), 0) << output_;
  EXPECT_TRUE(fs::is_symlink(PathOf("shop.DMP")));
  const auto stored = e2e::FileBytes(PathOf("real/shop.DMP"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), e2e::kDumpHeaderBytes + 5 * e2e::kRecordBytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("real")), fs::directory_iterator()), 1)
      << "a temporary was left";
}

// A dump file that cannot be made, read or written is named whole, as it was given, in UTF-8,
// with the system's reason: nothing is cut to a message box or turned into its code page.
TEST_F(ShellTransferTest, AFileErrorNamesTheWholePathAndTheSystemsReason) {
  const std::string folder = "caf\u00e9-" + std::string(80, 'x');
  ASSERT_TRUE(program_.MakeDirectory(folder));
  ASSERT_TRUE(program_.MakeDirectory(folder + "/dir.DMP"));
  const struct {
    const char* what;
    const char* simulator;  // empty: no register
    std::vector<std::string> arguments;
    long long fileSizeLimit = -1;
    std::string message;
  } rows[] = {
      {.what = "create",
       .simulator = "--job 996 --mute",
       .arguments = {"upload", folder + "/gone/x.DMP"},
       .message = "kavella: cannot create " + folder + "/gone/x.DMP: " + std::strerror(ENOENT)},
      {.what = "read",
       .simulator = "",
       .arguments = {"download", folder + "/dir.DMP"},
       .message = "kavella: cannot read " + folder + "/dir.DMP: " + std::strerror(EISDIR)},
      // Room for the header and three records: the fourth cannot be written.
      {.what = "write a record",
       .simulator = "--job 996 --records 10",
       .arguments = {"upload", folder + "/x.DMP"},
       .fileSizeLimit = e2e::kDumpHeaderBytes + 3 * e2e::kRecordBytes + 10,
       .message = "kavella: cannot write to " + folder + "/x.DMP: " + std::strerror(EFBIG)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RegisterSimulator simulator;
    if (*row.simulator != '\0') {
      ASSERT_TRUE(simulator.Start(row.simulator));
    }
    e2e::ShellProcess process;
    process.LimitFileSize(row.fileSizeLimit);
    ASSERT_TRUE(process.Start(program_.Path(), row.arguments, directory_, ErrorStream::Pipe));
    EXPECT_EQ(process.Finish(), 3) << process.Output();
    EXPECT_NE(process.Output().find(row.message + "\n"), std::string::npos) << process.Output();
  }
  EXPECT_FALSE(fs::exists(PathOf(folder + "/x.DMP")));
  EXPECT_EQ(std::distance(fs::directory_iterator(PathOf(folder)), fs::directory_iterator()), 1)
      << "a temporary was left";
}

// The progress line is redrawn in place on a terminal; a pipe gets no control characters.
TEST_F(ShellTransferTest, ProgressIsALineRedrawnOnATerminalOnly) {
  {
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 996 --records 5"));
    ASSERT_EQ(Run({"upload", "tty.DMP"}, ErrorStream::Terminal), 0) << output_;
    // The terminal turns each line end into CR LF.
    EXPECT_NE(output_.find("\r5 records, 340 bytes, "), std::string::npos) << output_;
    EXPECT_NE(output_.find("\x1b[K\r\nData upload was successful"), std::string::npos) << output_;
  }
  {
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 996 --records 5"));
    ASSERT_EQ(Run({"upload", "pipe.DMP"}), 0) << output_;
    EXPECT_EQ(output_,
              "Key in 996 . (X) TTL on the cash register; waiting 120 s for it\n"
              "Data upload was successful\n"
              "pipe.DMP: 5 records\n");
  }
  {
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 996 --records 5"));
    ASSERT_EQ(Run({"upload", "--quiet", "quiet.DMP"}, ErrorStream::Terminal), 0) << output_;
    EXPECT_EQ(output_, "");
  }
  {
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 998"));
    ASSERT_EQ(Run({"download", "--quiet", "quiet.DMP"}), 0) << output_;
    EXPECT_EQ(output_, "");
  }
}

// The progress line fits the terminal: at 40 columns it stays one row, redrawn in place, and
// a terminal made narrower during the transfer gets lines of its new width.
TEST_F(ShellTransferTest, ProgressFitsTheTerminalsWidthAsItChanges) {
  const auto shapeOf = [this](std::vector<std::string> arguments, int columns) {
    e2e::LaunchOptions options;
    options.program = program_.Path();
    options.arguments = std::move(arguments);
    options.workingDirectory = directory_;
    options.columns = columns;
    return options;
  };
  {
    ASSERT_TRUE(e2e::WriteNumberedDumpFile(PathOf("shop.DMP"), 600));
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 998"));
    e2e::VtermHarness terminal(shapeOf({"download", "shop.DMP"}, 40));
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();
    ASSERT_TRUE(terminal.WaitForExit().ExitedWith(0)) << terminal.ScreenDump();
    // One row holds the line with its last figures, with no piece of an earlier line left, and
    // the last column kept free.
    const auto line = terminal.Find("600 of 600 records (100%)");
    ASSERT_TRUE(line) << terminal.ScreenDump();
    std::string row = terminal.RowText(line->first);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_LE(row.size(), 39u);
    std::string screen = terminal.ScreenDump();
    screen.erase(screen.find_last_not_of('\n') + 1);
    EXPECT_EQ(screen,
              "Key in 998 . (X) TTL on the cash registe\n"
              "r; waiting 120 s for it\n" +
                  row +
                  "\nDownload was successful\n"
                  "shop.DMP: 600 of 600 records sent");
  }
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --records 50 --stall-after 20"));
  e2e::VtermHarness terminal(shapeOf({"upload", "stall.DMP"}, 80));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitForText("20 records, 1360 bytes, ")) << terminal.ScreenDump();
  terminal.Resize(30, 25);
  // The row the resize cut to 30 columns is redrawn within 29.
  ASSERT_TRUE(terminal.WaitUntil([&] {
    const auto at = terminal.Find("20 records");
    if (!at) return false;
    std::string row = terminal.RowText(at->first);
    row.erase(row.find_last_not_of(' ') + 1);
    return row.size() <= 29 && row.find("0:") != std::string::npos;
  })) << terminal.ScreenDump();
  terminal.Type(e2e::key::kCtrlC);
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(7)) << terminal.ScreenDump();
}

// A terminal that takes no control sequences gets whole lines as a pipe does.
TEST_F(ShellTransferTest, ProgressOnATerminalWithoutControlsHasNone) {
  const std::optional<std::string> terms[] = {"dumb", std::nullopt};
  for (const std::optional<std::string>& term : terms) {
    SCOPED_TRACE(term.value_or("unset"));
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 996 --records 5"));
    e2e::ShellProcess process;
    ASSERT_TRUE(process.Start(program_.Path(), {"upload", "--force", "dumb.DMP"}, directory_,
                              ErrorStream::Terminal, {.columns = 40, .rows = 24, .term = term}));
    ASSERT_EQ(process.Finish(), 0) << process.Output();
    // The terminal turns each line end into CR LF.
    EXPECT_EQ(process.Output(),
              "Key in 996 . (X) TTL on the cash register; waiting 120 s for it\r\n"
              "Data upload was successful\r\n"
              "dumb.DMP: 5 records\r\n");
  }
}

// A trace file that takes nothing (a full disk) is told once, after the transfer, which it
// does not stop.
TEST_F(ShellTransferTest, ATraceThatCannotBeWrittenIsToldOnce) {
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --records 5"));
  ASSERT_EQ(Run({"upload", "--trace", "/dev/full", "full.DMP"}), 0) << output_;
  EXPECT_TRUE(output_.ends_with(
      "full.DMP: 5 records\n"
      "kavella: cannot write the trace file /dev/full: No space left on device; the trace ends "
      "there\n"))
      << output_;
  EXPECT_EQ(output_.find("trace file"), output_.rfind("trace file")) << output_;
}

// One failing run: what the register does, what the command line says, and the status and message
// expected.
struct FailureRow {
  const char* name;
  const char* simulator;  // empty: no register
  std::vector<std::string> arguments;
  int status;
  // Searched for within the output, so a row may give just the part of the message that stays the
  // same between runs.
  const char* message;
  // Null means that no file is written first, as in the upload rows, which check that shop.DMP
  // does not exist afterwards.
  const char* dumpFile = nullptr;  // written before the run: "good", "corrupted", ...
};

// Lets GoogleTest print a row by its name in its messages instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const FailureRow& row) { return out << row.name; }

class ShellTransferFailure : public ShellTransferTest,
                             public ::testing::WithParamInterface<FailureRow> {};

// A download's file that fails the dialog's check, by its damage.
void WriteDamagedFile(const std::string& path, const std::string& damage) {
  ASSERT_TRUE(e2e::WriteNumberedDumpFile(path, 3));
  // The damage is done to a sound file's bytes in memory and the whole file is written again. A
  // word that matches none of the cases, such as "good", leaves the three records as they were.
  auto bytes = *e2e::FileBytes(path);
  // Byte 2 is the K of Kavella, after the CR LF, so the signature no longer matches.
  if (damage == "corrupted") bytes[2] = 'k';
  // The signature takes bytes 0 to 26 and stays intact, so the check gets past it and fails on the
  // version.
  if (damage == "version") bytes[27] = 0x0B;
  // 100 bytes end before the second note's field at 103, so the header cannot be read whole.
  if (damage == "short") bytes.resize(100);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_P(ShellTransferFailure, EndsWithItsStatusAndMessage) {
  const FailureRow& row = GetParam();
  if (row.dumpFile != nullptr) WriteDamagedFile(PathOf("shop.DMP"), row.dumpFile);
  RegisterSimulator simulator;
  // An empty string leaves the simulator unstarted, for failures that come before a register
  // matters.
  if (*row.simulator != '\0') {
    ASSERT_TRUE(simulator.Start(row.simulator));
  }
  EXPECT_EQ(Run(row.arguments), row.status) << output_;
  EXPECT_NE(output_.find(row.message), std::string::npos) << output_;
  // A failed upload must leave no file, whether it stopped before opening one or removed a partial
  // one. Downloads are left out because their file is the source.
  if (row.arguments[0] == "upload") {
    EXPECT_FALSE(fs::exists(PathOf("shop.DMP")));
  }
  if (row.dumpFile != nullptr && std::string(row.dumpFile) != "good") {
    // Nothing was sent: the register never saw a header.
    std::string report;
    // Finishing the simulator is what fills the report; its status is not checked here.
    simulator.Finish(report);
    EXPECT_EQ(report.find("blocks received: 1"), std::string::npos) << report;
  }
}

const FailureRow kFailures[] = {
    {"UnknownOption",
     "",
     {"upload", "--baud9600", "shop.DMP"},
     2,
     "kavella: upload: unknown option --baud9600; kavella --help lists the options\n"},
    {"BadBaud",
     "",
     {"upload", "--baud", "9601", "shop.DMP"},
     2,
     "kavella: --baud 9601: the rates are 9600, 4800, 2400, 1200 and 600\n"},
    {"BadParity",
     "",
     {"download", "--parity=mark", "shop.DMP"},
     2,
     "kavella: --parity mark: the parities are none, odd and even\n"},
    {"BadPort",
     "",
     {"upload", "--port", "COM7", "shop.DMP"},
     2,
     "kavella: --port COM7: the ports are COM1 to COM4\n"},
    {"BadWait", "", {"upload", "--wait", "soon", "shop.DMP"}, 2, "kavella: --wait soon: "},
    {"LongModel",
     "",
     {"upload", "--model", "ER-3100-EXTRA", "shop.DMP"},
     2,
     "kavella: --model ER-3100-EXTRA: at most 10 characters\n"},
    {"ThirdNote",
     "",
     {"upload", "--note", "a", "--note", "b", "--note", "c", "shop.DMP"},
     2,
     "kavella: --note is given more than twice\n"},
    {"HeaderOptionOnDownload",
     "",
     {"download", "--force", "shop.DMP"},
     2,
     "kavella: download: unknown option --force; kavella --help lists the options\n"},
    {"NoFile", "", {"upload", "--quiet"}, 2, "kavella: upload takes one FILE\n"},
    {"MissingDevice",
     "",
     {"upload", "--port", "/dev/kavella-none", "shop.DMP"},
     4,
     "kavella: /dev/kavella-none does not exist; check the device given to --port\n"},
    {"TraceFileCannotOpen",
     "",
     {"upload", "--trace", "no-such-dir/x.trace", "shop.DMP"},
     3,
     "kavella: cannot open the trace file no-such-dir/x.trace: "},
    {"MissingDownloadFile",
     "",
     {"download", "gone.DMP"},
     3,
     "kavella: cannot open gone.DMP: No such file or directory\n"},
    {"Corrupted",
     "--job 998",
     {"download", "shop.DMP"},
     3,
     "kavella: shop.DMP is corrupted\n",
     "corrupted"},
    {"IncorrectVersion",
     "--job 998",
     {"download", "shop.DMP"},
     3,
     "kavella: shop.DMP is incorrect version\n",
     "version"},
    {"ShortHeader",
     "--job 998",
     {"download", "shop.DMP"},
     3,
     "kavella: Error reading dump file information header\n",
     "short"},
    {"UploadNoEnquiry",
     "--job 996 --mute",
     {"upload", "--wait", "1", "shop.DMP"},
     5,
     "Timeout receiving header block\nshop.DMP: removed"},
    {"UploadStall",
     "--job 996 --records 9 --stall-after 4 --reply-timeout 30 --answer-timeout 30",
     {"upload", "shop.DMP"},
     5,
     "Timeout receiving block start code\nshop.DMP: removed, the upload did not complete (4 "
     "records had come)\n"},
    {"UploadRetries",
     "--job 996 --records 9 --bad-check 3 --bad-check-sends 4",
     {"upload", "shop.DMP"},
     6,
     "Upload cancelled after too many retries\n"},
    {"UploadPlugPulled",
     "--job 996 --records 9 --hangup-after 3",
     {"upload", "shop.DMP"},
     4,
     " was disconnected\n"},
    {"DownloadNoAnswer",
     "--job 998 --mute --answer-timeout 30",
     {"download", "--wait", "0", "shop.DMP"},
     5,
     "Timeout transmitting header block\nshop.DMP: 0 of 3 records sent\n",
     "good"},
    {"DownloadNoAck",
     "--job 998 --stall-after 1 --reply-timeout 30 --answer-timeout 30",
     {"download", "shop.DMP"},
     5,
     "Timeout waiting for acknowledge\nTimeout transmitting data block\n",
     "good"},
    {"DownloadErrors",
     "--job 998 --nak 2 --nak-times 4",
     {"download", "shop.DMP"},
     6,
     "Transmission cancelled, too many errors\nshop.DMP: 1 of 3 records sent\n",
     "good"},
};

// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Failures, ShellTransferFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

// The causes the program names after a failure's message, where the bytes on the line show one.
constexpr const char* kEchoes = "The line echoes the PC: use the register's level-converter cable";
constexpr const char* kRegisterSending = "The register is sending (996): key in 998 for a download";
constexpr const char* kRefused = "The register refused the download: it answered NAK";
constexpr const char* kEvenParity = "The register uses 7 data bits, even parity (Setup: 8N1)";
constexpr const char* kOddOrMarkParity =
    "The register uses 7 data bits, odd/mark parity (Setup: 8N1)";
constexpr const char* kOtherSpeed = "The line settings or the speed differ from the register's";
constexpr const char* kLongerBlocks = "The register's blocks are longer than a 68-byte record";
constexpr const char* kShorterBlocks = "The register's blocks are shorter than a 68-byte record";
constexpr int kCauseNamed = 8;  // the exit status of a failure whose cause the line showed

// One way a run may end: its exit status and lines of its output, in their order.
struct Ending {
  int status;
  std::vector<std::string> lines;
};

// What real registers and their cables do, through the commands.
struct HabitRow {
  const char* name;
  Direction direction;
  std::string faults;                  // the simulator's
  std::vector<Ending> endings;         // the run ends in one of them
  int recordsAfter;                    // upload: the file's records, -1 when it is gone;
                                       // download: the records the register took, -1 no file
  std::vector<std::string> options{};  // the command's own, before FILE
  std::string job{};                   // the register's job in place of the direction's
  int records = 20;                    // in the register (upload) or in the dump file
  bool blankRecords = false;           // 68 bytes of 00h each, as empty memory gives
  std::chrono::seconds within{};       // the run ends sooner than this, when given
};

std::ostream& operator<<(std::ostream& out, const HabitRow& row) { return out << row.name; }

class ShellTransferHabit : public ShellTransferTest,
                           public ::testing::WithParamInterface<HabitRow> {};

std::string Body(const HabitRow& row, int records) {
  return row.blankRecords ? std::string(records * e2e::kRecordBytes, '\0')
                          : e2e::NumberedBody(records);
}

// True when the output holds the lines in their order.
bool HoldsInOrder(const std::string& output, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    at = output.find(line, at);
    if (at == std::string::npos) return false;
    at += line.size();
  }
  return true;
}

TEST_P(ShellTransferHabit, EndsAsTheRegisterAllows) {
  const HabitRow& row = GetParam();
  const bool upload = row.direction == Direction::Upload;
  const std::string source = PathOf("source.DMP");
  const std::string received = PathOf("received.DMP");
  ASSERT_TRUE(
      e2e::WriteDumpFileWithBody(upload ? source : PathOf("shop.DMP"), Body(row, row.records)));
  std::string job = upload ? "--job 996 --file " + source : "--job 998 --out " + received;
  if (!row.job.empty()) job = row.job;
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start(job + " --answer-timeout 60 --reply-timeout 60 " + row.faults));

  std::vector<std::string> arguments = {upload ? "upload" : "download"};
  arguments.insert(arguments.end(), row.options.begin(), row.options.end());
  arguments.push_back("shop.DMP");
  const auto began = std::chrono::steady_clock::now();
  const int status = Run(arguments);
  const auto took = std::chrono::steady_clock::now() - began;
  std::string report;
  // After a success the register ends its job by itself: its last byte may still be on its way
  // to it when the command ends.
  if (status == 0) simulator.AwaitLine("result:");
  simulator.Stop(report);

  bool ended = false;
  for (const Ending& ending : row.endings) {
    ended = ended || (status == ending.status && HoldsInOrder(output_, ending.lines));
  }
  EXPECT_TRUE(ended) << "exit status " << status << "\n" << output_ << report;
  if (row.within.count() > 0) {
    EXPECT_LT(took, row.within) << output_;
  }
  // A success only where the register has finished its job: its EOT sent, or the PC's taken.
  if (status == 0) {
    EXPECT_NE(report.find("result: completed\n"), std::string::npos) << report;
  }

  const auto kept = e2e::FileBytes(upload ? PathOf("shop.DMP") : received);
  if (row.recordsAfter < 0) {
    EXPECT_FALSE(kept) << report;
    return;
  }
  ASSERT_TRUE(kept) << report;
  EXPECT_EQ(kept->size(), e2e::kDumpHeaderBytes + row.recordsAfter * e2e::kRecordBytes) << report;
  EXPECT_TRUE(kept->substr(e2e::kDumpHeaderBytes) == Body(row, row.recordsAfter)) << report;
}

const Ending kUploaded = {0, {"Data upload was successful\nshop.DMP: "}};
const Ending kDownloaded = {0, {"Download was successful\n"}};
const std::vector<std::string> kEightBitsNoParity = {"--bits", "8", "--parity", "none"};

const HabitRow kHabits[] = {
    // Blocks without waiting for their ACKs, at the line's pace (the PC's ring would not
    // hold them all at once), and in a USB adapter's 32-byte pieces.
    {.name = "UploadBlocksWithoutWaitingForAcks",
     .direction = Direction::Upload,
     .faults = "--paced --no-ack-wait",
     .endings = {kUploaded},
     .recordsAfter = 10,
     .records = 10},
    {.name = "UploadBlocksWithoutWaitingInUsbPieces",
     .direction = Direction::Upload,
     .faults = "--no-ack-wait --pieces 32",
     .endings = {kUploaded},
     .recordsAfter = 10,
     .records = 10},
    {.name = "UploadFirstBlockBeforeTheHeadersAck",
     .direction = Direction::Upload,
     .faults = "--first-block-early",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadEotBeforeTheLastAck",
     .direction = Direction::Upload,
     .faults = "--eot-early",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadCrLfAfterTheEot",
     .direction = Direction::Upload,
     .faults = "--after-eot CR,LF",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadNulAfterTheEot",
     .direction = Direction::Upload,
     .faults = "--after-eot NUL",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadSecondEotAfterTheEot",
     .direction = Direction::Upload,
     .faults = "--after-eot EOT,FF",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadHeaderAgainAfterTheEot",
     .direction = Direction::Upload,
     .faults = "--after-eot header",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadStrayEotHalfASecondBeforeABlock",
     .direction = Direction::Upload,
     .faults = "--stray-eot 10 --stray-eot-pause 500",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadStrayEotLongBeforeABlock",
     .direction = Direction::Upload,
     .faults = "--stray-eot 10 --stray-eot-pause 900",
     .endings = {kUploaded},
     .recordsAfter = 20},
    // Empty memory under one sequence character: equal blocks that are records each.
    {.name = "UploadEqualRecordsUnderOneSequenceCharacter",
     .direction = Direction::Upload,
     .faults = "--fixed-sequence 0",
     .endings = {{0, {"Data upload was successful\nshop.DMP: 5 records\n"}}},
     .recordsAfter = 5,
     .records = 5,
     .blankRecords = true},
    {.name = "UploadNulBeforeTheHeader",
     .direction = Direction::Upload,
     .faults = "--before-header NUL",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadFfBeforeTheHeader",
     .direction = Direction::Upload,
     .faults = "--before-header FF",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadCrLfBeforeTheHeader",
     .direction = Direction::Upload,
     .faults = "--before-header CR,LF",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadHeaderAckUnheard",
     .direction = Direction::Upload,
     .faults = "--unheard-ack 0 --resend-after 4000",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadOtherStartCodeWithABadBlock",
     .direction = Direction::Upload,
     .faults = "--start-code X --bad-check 3",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadBlockSkipped",
     .direction = Direction::Upload,
     .faults = "--skip-block 5",
     .endings = {{kCauseNamed,
                  {"Upload stopped: a block from the register is missing\n",
                   "Block 5 did not arrive; nothing after it was kept\n"}}},
     .recordsAfter = -1},
    {.name = "UploadThroughAnEchoingLine",
     .direction = Direction::Upload,
     .faults = "--echo",
     .endings = {kUploaded},
     .recordsAfter = 20},
    {.name = "UploadSevenBitsEvenParity",
     .direction = Direction::Upload,
     .faults = "--bit7-parity E",
     .endings = {{kCauseNamed, {"Timeout receiving header block\n", kEvenParity}}},
     .recordsAfter = -1,
     .options = kEightBitsNoParity},
    // The register sends its header block again every four seconds, as it does unanswered;
    // the PC waits ten seconds for one it can read.
    {.name = "UploadAtAnotherSpeed",
     .direction = Direction::Upload,
     .faults = "--wrong-speed --resend-after 4000",
     .endings = {{kCauseNamed, {"Timeout receiving header block\n", kOtherSpeed}}},
     .recordsAfter = -1,
     .options = {"--wait", "10"}},
    {.name = "UploadRecordsOf72Bytes",
     .direction = Direction::Upload,
     .faults = "--record-size 72",
     .endings = {{kCauseNamed, {"Upload cancelled after too many retries\n", kLongerBlocks}}},
     .recordsAfter = -1},
    {.name = "UploadRecordsOf64Bytes",
     .direction = Direction::Upload,
     .faults = "--record-size 64",
     .endings = {{kCauseNamed, {"Timeout receiving data block\n", kShorterBlocks}}},
     .recordsAfter = -1},

    // A noise byte ahead of an ACK: the block is the register's once, whether the register
    // refuses a copy for its sequence character or keeps every good block it gets.
    {.name = "DownloadNoiseBeforeAnAck",
     .direction = Direction::Download,
     .faults = "--noise-before-ack 3",
     .endings = {kDownloaded},
     .recordsAfter = 20},
    {.name = "DownloadNoiseBeforeAnAckToARegisterThatKeepsCopies",
     .direction = Direction::Download,
     .faults = "--noise-before-ack 3 --any-sequence",
     .endings = {kDownloaded},
     .recordsAfter = 20},
    // The register hangs up once it has acknowledged the last block: a success only where the
    // EOT left before the line dropped.
    {.name = "DownloadPlugPulledAfterTheLastAck",
     .direction = Direction::Download,
     .faults = "--hangup-after 20 --hangup-delay 2000",
     .endings = {kDownloaded,
                 {4,
                  {"Download incomplete: the end was not sent to the register\n",
                   " was disconnected"}}},
     .recordsAfter = 20},
    // The register opens, then hangs up without answering the header block: the enquiry does
    // not go again on a device that has gone.
    {.name = "DownloadPlugPulledAtTheHeader",
     .direction = Direction::Download,
     .faults = "--hangup-at-header",
     .endings = {{4, {"Timeout transmitting header block\n", " was disconnected"}}},
     .recordsAfter = 0,
     .options = {"--wait", "60"},
     .within = std::chrono::seconds(30)},
    {.name = "DownloadThroughAnEchoingLine",
     .direction = Direction::Download,
     .faults = "--echo",
     .endings = {kDownloaded},
     .recordsAfter = 20},
    {.name = "DownloadEchoAndNoRegister",
     .direction = Direction::Download,
     .faults = "--echo --mute",
     .endings = {{kCauseNamed, {"Timeout transmitting header block\n", kEchoes}}},
     .recordsAfter = 0,
     .options = {"--wait", "2"}},
    {.name = "DownloadToARegisterKeyedTo996",
     .direction = Direction::Download,
     .faults = "",
     .endings = {{kCauseNamed, {"Timeout transmitting header block\n", kRegisterSending}}},
     .recordsAfter = -1,
     .options = {"--wait", "2"},
     .job = "--job 996 --records 20"},
    // --wait is all the time the register has to begin: no wait for an answer goes past it.
    {.name = "DownloadWaitsNoLongerThanItsWait",
     .direction = Direction::Download,
     .faults = "--mute",
     .endings = {{5, {"Timeout transmitting header block\n"}}},
     .recordsAfter = 0,
     .options = {"--wait", "3"},
     .within = std::chrono::seconds(6)},
    {.name = "DownloadHeaderRefused",
     .direction = Direction::Download,
     .faults = "--bad-header",
     .endings = {{kCauseNamed, {"Timeout transmitting header block\n", kRefused}}},
     .recordsAfter = 0},
    // The register's ACK 06h with odd parity in bit 7 is 86h: the PC never sees an ACK. The
    // causes need the register's bytes, which come within the two seconds of --wait.
    {.name = "DownloadSevenBitsOddParity",
     .direction = Direction::Download,
     .faults = "--bit7-parity O",
     .endings = {{kCauseNamed, {"Timeout transmitting header block\n", kOddOrMarkParity}}},
     .recordsAfter = 0,
     .options = {"--bits", "8", "--parity", "none", "--wait", "2"}},
};

INSTANTIATE_TEST_SUITE_P(Habits, ShellTransferHabit, ::testing::ValuesIn(kHabits),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
