// The wire trace through the whole program against the register simulator: a transfer with
// --trace appends its first line, its bursts and the outcome the screen gave, read back with
// the simulator's own parser; and the traces kept beside the tests, replayed by the
// simulator, run against the program as the register that made them did.
#include "trace/wire_trace.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim_blocks.h"
#include "sim_trace_file.h"
#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/transfer_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

constexpr std::string_view kUploadDone = "Data upload was successful";
constexpr std::string_view kDownloadDone = "Download was successful";

// What the simulator said and how it ended.
struct RegisterEnd {
  int exitCode = -1;
  std::string report;
};

// A box the transfer screen shows after the exchange, and the key that answers it.
struct Box {
  std::string_view text;
  std::string_view key;
};

constexpr std::chrono::milliseconds kTransferLimit{120000};

// One transfer of the program copy, in its dumps/ directory, against the simulator started: each
// box is awaited and answered in turn (by default the success message, dismissed), then the
// program quits. fileSizeLimit, when given, is the most any file of the program may grow to.
void DriveTransfer(const ProgramCopy& program, Direction direction, RegisterSimulator& simulator,
                   std::vector<std::string> arguments, RegisterEnd& end, std::vector<Box> boxes,
                   long long fileSizeLimit) {
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory() + "dumps";
  options.arguments = std::move(arguments);
  options.fileSizeLimit = fileSizeLimit;
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(OpenTransferScreen(terminal, direction)) << terminal.ScreenDump();
  BeginTransfer(terminal);
  if (boxes.empty()) boxes = {{direction == Direction::Upload ? kUploadDone : kDownloadDone, " "}};
  // Each box is answered once it shows; the next box, or the screen after the transfer, shows
  // that the answer was taken. A long transfer on a busy machine of two cores takes some 30 s
  // before its first box.
  for (const Box& box : boxes) {
    ASSERT_TRUE(terminal.WaitForText(box.text, kTransferLimit)) << terminal.ScreenDump();
    terminal.Type(box.key);
  }
  // The upload dialog comes back for further uploads once its screen has gone: the way out is
  // typed once it has the keys.
  if (direction == Direction::Upload) {
    ASSERT_TRUE(terminal.WaitUntil([&] { return UploadDialogBack(terminal); }))
        << terminal.ScreenDump();
  }
  ASSERT_TRUE(QuitAfterTransfer(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
  end.exitCode = simulator.Finish(end.report);
}

// The same against a simulator started with simulatorArguments.
void RunTransfer(const ProgramCopy& program, Direction direction,
                 const std::string& simulatorArguments, std::vector<std::string> arguments,
                 RegisterEnd& end, std::vector<Box> boxes = {}, long long fileSizeLimit = -1) {
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start(simulatorArguments));
  DriveTransfer(program, direction, simulator, std::move(arguments), end, std::move(boxes),
                fileSizeLimit);
}

std::vector<sim::TracedTransfer> ReadTrace(const std::string& path) {
  std::vector<sim::TracedTransfer> transfers;
  std::string error;
  EXPECT_TRUE(sim::ReadTraceFile(path, transfers, error)) << error;
  return transfers;
}

sim::Record RecordOf(const std::string& bytes) {
  sim::Record record{};
  std::copy(bytes.begin(), bytes.end(), record.begin());
  return record;
}

// The records of the blocks that the other side acknowledged, in the trace's order: what a
// dump file holds after the transfer.
std::string AcknowledgedRecords(const sim::TracedTransfer& transfer) {
  std::string records;
  const auto& bursts = transfer.bursts;
  for (std::size_t i = 0; i + 1 < bursts.size(); ++i) {
    const std::string& block = bursts[i].bytes;
    if (block.size() != sim::kBlockSize || bursts[i + 1].bytes != std::string(1, sim::kAck)) {
      continue;
    }
    sim::Record record{};
    EXPECT_EQ(sim::CheckBlock(block, block[1], record), sim::BlockFault::None) << block;
    records.append(record.begin(), record.end());
  }
  return records;
}

using Burst = std::pair<bool, std::string>;  // from the register, the bytes

// A program beside its dumps folder, and a register that sends three numbered records.
class WireTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(program.MakeDirectory("dumps"));
    ASSERT_TRUE(WriteNumberedDumpFile(source, 3));
  }

  ProgramCopy program;
  const std::string source = program.Directory() + "SOURCE.DMP";
};

TEST_F(WireTrace, TransferAppendsItsLineBurstsAndOutcome) {
  // What the file held before stays; the command line comes before the variable.
  const std::string trace = program.Directory() + "wire.trace";
  const std::string unused = program.Directory() + "unused.trace";
  ASSERT_TRUE(program.WriteFile("wire.trace", "# an earlier session\n"));
  setenv("KAVELLA_TRACE", unused.c_str(), 1);
  RegisterEnd end;
  RunTransfer(program, Direction::Upload, "--job 996 --bad-check 2 --file " + source,
              {"--trace", trace}, end);
  unsetenv("KAVELLA_TRACE");
  ASSERT_EQ(end.exitCode, 0) << end.report;
  EXPECT_FALSE(FileBytes(unused));
  const std::optional<std::string> text = FileBytes(trace);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with("# an earlier session\n== Kavella 1.10 upload ")) << *text;

  const std::vector<sim::TracedTransfer> transfers = ReadTrace(trace);
  ASSERT_EQ(transfers.size(), 1u) << *text;
  const sim::TracedTransfer& t = transfers[0];
  EXPECT_EQ(t.job, 996);
  EXPECT_NE(t.heading.find(" COM1 /dev/"), std::string::npos) << t.heading;
  EXPECT_EQ(trace::LineSettingsText(t.line), "9600 7O1") << t.heading;
  std::vector<sim::Record> records;
  for (int k = 0; k < 3; ++k) records.push_back(RecordOf(NumberedRecord(k)));
  using sim::CheckDigits;
  const std::string ack(1, sim::kAck);
  const std::vector<Burst> expected = {
      {true, sim::HeaderBlock()},
      {false, ack},
      {true, sim::DataBlock('0', records[0], CheckDigits::Right)},
      {false, ack},
      {true, sim::DataBlock('1', records[1], CheckDigits::Wrong)},
      {false, std::string(1, sim::kNak)},
      {true, sim::DataBlock('1', records[1], CheckDigits::Right)},
      {false, ack},
      {true, sim::DataBlock('2', records[2], CheckDigits::Right)},
      {false, ack},
      {true, std::string(1, sim::kEot)},
  };
  std::vector<Burst> bursts;
  long lastMs = 0;
  for (const sim::TraceBurst& burst : t.bursts) {
    bursts.emplace_back(burst.fromRegister, burst.bytes);
    EXPECT_GE(burst.atMs, lastMs) << "bursts out of time order:\n" << *text;
    lastMs = burst.atMs;
  }
  EXPECT_EQ(bursts, expected) << *text;
  EXPECT_EQ(t.texts, std::vector<std::string>{"message: " + std::string(kUploadDone)}) << *text;
  EXPECT_TRUE(t.notes.empty()) << *text;
}

// The queue between the port and the trace file is a ring that the program keeps: a transfer
// that passes more bytes than it holds comes through whole.
TEST_F(WireTrace, TransferLongerThanTheQueueIsTracedWhole) {
  constexpr int kRecords = 2000;  // some 300 kB of blocks with their headings
  const std::string trace = program.Directory() + "wire.trace";
  ASSERT_TRUE(WriteNumberedDumpFile(source, kRecords));
  RegisterEnd end;
  RunTransfer(program, Direction::Upload, "--job 996 --file " + source, {"--trace", trace}, end);
  ASSERT_EQ(end.exitCode, 0) << end.report;
  const std::vector<sim::TracedTransfer> transfers = ReadTrace(trace);
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_TRUE(transfers[0].notes.empty()) << transfers[0].notes[0];
  EXPECT_TRUE(AcknowledgedRecords(transfers[0]) == NumberedBody(kRecords));
}

// A failed upload: the outcome, and the delete question with the user's answer, as the
// screen gave them.
TEST_F(WireTrace, FailedTransferKeepsItsMessagesAndTheAnswer) {
  const std::string trace = program.Directory() + "wire.trace";
  constexpr std::string_view kRetries = "Upload cancelled after too many retries";
  RegisterEnd end;
  RunTransfer(program, Direction::Upload,
              "--job 996 --bad-check 2 --bad-check-sends 4 --file " + source, {"--trace", trace},
              end, {{kRetries, " "}, {"Delete incomplete", "y"}});
  const std::vector<sim::TracedTransfer> transfers = ReadTrace(trace);
  ASSERT_EQ(transfers.size(), 1u);
  const std::vector<std::string>& texts = transfers[0].texts;
  ASSERT_EQ(texts.size(), 2u) << end.report;
  EXPECT_EQ(texts[0], "message: " + std::string(kRetries));
  EXPECT_TRUE(texts[1].starts_with("question: Delete incomplete ")) << texts[1];
  EXPECT_TRUE(texts[1].ends_with("KAVELLA.DMP? Yes")) << texts[1];
  // Four sends of the second block, each refused.
  const auto& bursts = transfers[0].bursts;
  EXPECT_EQ(
      std::count_if(bursts.begin(), bursts.end(),
                    [](const sim::TraceBurst& b) { return b.bytes == std::string(1, sim::kNak); }),
      4);
}

// A trace file that cannot grow (a full disk) stops the trace, never the transfer.
TEST_F(WireTrace, FullDiskStopsTheTraceNotTheTransfer) {
  const std::string trace = program.Directory() + "wire.trace";
  // Room for the dump file, not for the trace of its blocks.
  constexpr long long kRoom = kDumpHeaderBytes + 3 * kRecordBytes + 100;
  RegisterEnd end;
  RunTransfer(program, Direction::Upload, "--job 996 --file " + source, {"--trace", trace}, end, {},
              kRoom);
  EXPECT_EQ(end.exitCode, 0) << end.report;
  const std::optional<std::string> kept = FileBytes(program.Directory() + "dumps/KAVELLA.DMP");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->substr(kDumpHeaderBytes) == NumberedBody(3));
  const std::optional<std::string> text = FileBytes(trace);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), static_cast<std::size_t>(kRoom));
  EXPECT_TRUE(text->starts_with("== Kavella 1.10 upload ")) << *text;
}

// A trace file that takes nothing (a full disk): the full screen keeps its screen to itself,
// and the user's screen tells it once, when the program has given it back.
TEST_F(WireTrace, UnwritableFileIsToldOnceTheScreenIsBack) {
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --file " + source));
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory() + "dumps";
  options.arguments = {"--trace", "/dev/full"};
  options.columns = 120;  // the line in one row
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(OpenTransferScreen(terminal, Direction::Upload)) << terminal.ScreenDump();
  BeginTransfer(terminal);
  ASSERT_TRUE(terminal.WaitForText(kUploadDone)) << terminal.ScreenDump();
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitUntil([&] { return UploadDialogBack(terminal); }))
      << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains("trace file")) << terminal.ScreenDump();
  ASSERT_TRUE(QuitAfterTransfer(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
  EXPECT_FALSE(terminal.OnAlternateScreen());
  const std::string screen = terminal.ScreenDump();
  EXPECT_NE(screen.find("kavella: cannot write the trace file /dev/full: No space left on device; "
                        "the trace ends there\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("trace file"), screen.rfind("trace file")) << screen;
}

// A trace that cannot be opened is refused before the screen is taken.
TEST_F(WireTrace, UnopenableFileIsRefusedAtStart) {
  const std::string path = program.Directory() + "missing/wire.trace";
  FILE* run = popen((program.Path() + " --trace " + path + " </dev/null 2>&1").c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string said;
  char chunk[256];
  while (fgets(chunk, sizeof chunk, run) != nullptr) said += chunk;
  const int status = pclose(run);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(said, "kavella: cannot open the trace file " + path + ": No such file or directory\n");
}

// A device whose name holds what a trace's first line is made of, given with --port as a link
// to the register's line: the trace reads back with its job, its device and its line, and the
// simulator replays it as the upload it was.
TEST_F(WireTrace, DeviceNamedWithNewlineAndJobReadsBackAndReplays) {
  const std::string trace = program.Directory() + "wire.trace";
  const std::string device = program.Directory() + "port download\nline 300 8N1\x1B[2J<STX>";
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --file " + source));
  ASSERT_EQ(symlink(simulator.device().c_str(), device.c_str()), 0);
  RegisterEnd end;
  DriveTransfer(program, Direction::Upload, simulator, {"--trace", trace, "--port", device}, end,
                {}, -1);
  ASSERT_EQ(end.exitCode, 0) << end.report;

  const std::vector<sim::TracedTransfer> transfers = ReadTrace(trace);
  ASSERT_EQ(transfers.size(), 1u);
  const sim::TracedTransfer& t = transfers[0];
  EXPECT_EQ(t.job, 996) << t.heading;
  EXPECT_EQ(t.device, device) << t.heading;
  EXPECT_EQ(trace::LineSettingsText(t.line), "9600 7O1") << t.heading;
  EXPECT_TRUE(AcknowledgedRecords(t) == NumberedBody(3));

  RegisterSimulator replay;
  ASSERT_TRUE(replay.Start("--replay " + trace));
  std::string report;
  replay.Stop(report);
  EXPECT_NE(report.find("job: replay of upload (996)\n"), std::string::npos) << report;
}

// Names and texts that hold what the trace's lines are made of, through the program's trace
// writer and back through the simulator's reader: the job, the port, the device, the line and
// every text read back as they were.
TEST(WireTraceNames, ReadBackAsTheyWereWritten) {
  struct Row {
    const char* what;
    std::string job;
    std::string device;
  };
  const Row rows[] = {
      {"a newline", "upload", "/dev/serial/by-id/usb-FTDI\nport"},
      {"a carriage return at the end", "download", "/dev/ttyUSB0\r"},
      {"a tab and an escape sequence", "upload", "/dev/tty\tUSB\x1B[2J0"},
      {"names of bytes and lone \"<\"", "upload", "/tmp/<STX><1Bh><CR>< <x"},
      {"the other job between blanks", "upload", "/tmp/my download port"},
      {"the job between blanks", "download", "/tmp/an upload port"},
      {"a line's words", "upload", "/tmp/x line 300 8N1 (read back 300 8N1)"},
      {"UTF-8 and a blank at the end", "download", "/tmp/caf\xC3\xA9-\xE2\x82\xAC "},
      {"nothing", "upload", ""},
  };
  const host::LineSettings wanted{
      .baud = 1200, .dataBits = 7, .parity = host::Parity::Even, .stopBits = 2};
  const host::LineSettings readBack{
      .baud = 1200, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1};
  const std::string block = "\x02" + std::string(139, '7') + "\r";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kavella-trace-names-" + std::to_string(getpid())))
                                 .string();
    ASSERT_EQ(trace::OpenWireTrace(path, "Kavella 1.10"), std::nullopt);
    trace::TraceTransferBegins({.job = row.job,
                                .port = 3,
                                .device = row.device,
                                .wanted = wanted,
                                .readBack = readBack,
                                .opened = std::chrono::steady_clock::now()});
    trace::TraceBytes(trace::WireDirection::FromRegister,
                      reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
    trace::TraceMessage("Error opening " + row.device);
    trace::TraceQuestion("Delete incomplete " + row.device, false);
    trace::TraceTransferEnds();
    const std::optional<std::string> text = FileBytes(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(text);
    std::vector<sim::TracedTransfer> transfers;
    std::string error;
    ASSERT_TRUE(sim::ParseTrace(*text, transfers, error)) << error << '\n' << *text;
    ASSERT_EQ(transfers.size(), 1u) << *text;
    const sim::TracedTransfer& t = transfers[0];
    EXPECT_EQ(t.job, row.job == "upload" ? 996 : 998) << *text;
    EXPECT_EQ(t.port, 3) << *text;
    EXPECT_EQ(t.device, row.device) << *text;
    EXPECT_EQ(trace::LineSettingsText(t.line), "1200 7E2") << *text;
    EXPECT_EQ(trace::LineSettingsText(t.readBack), "1200 8N1") << *text;
    ASSERT_EQ(t.bursts.size(), 1u) << *text;
    EXPECT_EQ(t.bursts[0].bytes, block) << *text;
    EXPECT_EQ(t.texts,
              (std::vector<std::string>{"message: Error opening " + row.device,
                                        "question: Delete incomplete " + row.device + "? No"}))
        << *text;
  }
}

// What the reader refuses, with the line that it stops at. A burst's time beyond any
// transfer's length once ran the replay's waits past their clock.
TEST(WireTraceReader, RefusesWhatNoTransferWritesWithTheLine) {
  const std::string heading = "== Kavella 1.10 upload 2026-12-25 10:31:02 COM1 /dev/ttyS0 ";
  const struct {
    std::string trace;
    std::string error;  // empty: taken
  } rows[] = {
      {heading + "line 9600 7O1\n# a remark\n8640000000 ECR> <ACK>\n", ""},
      {heading + "line 9600 7O1\n\n8640000001 ECR> <ACK>\n",
       "line 3: a burst later than 8640000000 ms (100 days), longer than any transfer lasts"},
      {heading + "line 9600 7O1\n      5 PC>  <ACK>\n9300000000000 ECR> <ACK>\n",
       "line 3: a burst later than 8640000000 ms (100 days), longer than any transfer lasts"},
      {heading + "line 9600 7O1\n" + std::string(30, '9') + " ECR> <ACK>\n",
       "line 2: a burst later than 8640000000 ms (100 days), longer than any transfer lasts"},
      {"== Kavella 1.10 2026-12-25 10:31:02 upload COM1 /dev/ttyS0 line 9600 7O1\n",
       "line 1: a transfer's first line without its job, port or line settings"},
      {heading + "line 9600 7O1 and more\n",
       "line 1: a transfer's first line without its job, port or line settings"},
      {heading + "line 20 7O1\n",
       "line 1: a transfer's first line without its job, port or line settings"},
  };
  for (const auto& row : rows) {
    std::vector<sim::TracedTransfer> transfers;
    std::string error;
    EXPECT_EQ(sim::ParseTrace(row.trace, transfers, error), row.error.empty()) << row.trace;
    EXPECT_EQ(error, row.error) << row.trace;
  }
}

struct ReplayCase {
  Direction direction;
  const char* trace;
  // The download's dump file holds the trace's records but for one byte of the second.
  bool changedRecord = false;
};

void PrintTo(const ReplayCase& row, std::ostream* out) { *out << row.trace; }

class TraceReplay : public ::testing::TestWithParam<ReplayCase> {};

// The register's side of a kept trace plays against the program: the upload stores the
// records the trace shows acknowledged; the download, of a dump file of those records, sends
// what the trace shows, as the simulator's verdict says, and a dump file that differs from
// them sends something else, which the verdict names.
TEST_P(TraceReplay, RunsAgainstTheProgramAsTraced) {
  const ReplayCase& row = GetParam();
  const std::string trace = std::string(KAVELLA_SOURCE_DIR "/tests/traces/") + row.trace;
  const std::vector<sim::TracedTransfer> transfers = ReadTrace(trace);
  ASSERT_FALSE(transfers.empty());
  std::string records = AcknowledgedRecords(transfers.back());
  ASSERT_EQ(records.size(), 3 * sim::kRecordSize);
  if (row.changedRecord) records[sim::kRecordSize + 5] ^= 0x01;

  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  ASSERT_TRUE(program.MakeDirectory("dumps"));
  const std::string dumpFile = program.Directory() + "dumps/KAVELLA.DMP";
  if (row.direction == Direction::Download) {
    ASSERT_TRUE(WriteNumberedDumpFile(dumpFile, 0));
    std::optional<std::string> header = FileBytes(dumpFile);
    ASSERT_TRUE(header);
    ASSERT_TRUE(program.WriteFile("dumps/KAVELLA.DMP", *header + records));
  }
  RegisterEnd end;
  RunTransfer(program, row.direction, "--replay " + trace, {}, end);
  EXPECT_EQ(end.exitCode, row.changedRecord ? 1 : 0) << end.report;
  const std::string verdict = row.changedRecord ? "no" : "yes";
  EXPECT_NE(end.report.find("the PC sent what the trace shows: " + verdict), std::string::npos)
      << end.report;
  // The second block (the trace's fifth burst) goes twice, and differs from its 14th byte on:
  // the sixth byte of the record is its 11th and 12th digits, after STX and the sequence.
  const std::size_t remark = end.report.find("remark: burst 5 (");
  EXPECT_EQ(remark != std::string::npos, row.changedRecord) << end.report;
  if (row.changedRecord) {
    EXPECT_NE(end.report.find("(from byte 14 on)", remark), std::string::npos) << end.report;
  }
  const std::optional<std::string> kept = FileBytes(dumpFile);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->substr(kDumpHeaderBytes) == records) << end.report;
}

INSTANTIATE_TEST_SUITE_P(Kept, TraceReplay,
                         ::testing::Values(ReplayCase{Direction::Upload, "upload.trace"},
                                           ReplayCase{Direction::Download, "download.trace"},
                                           ReplayCase{Direction::Download, "download.trace", true}),
                         [](const ::testing::TestParamInfo<ReplayCase>& row) {
                           if (row.param.changedRecord) return "DownloadOfAnotherRecord";
                           return row.param.direction == Direction::Upload ? "Upload" : "Download";
                         });

}  // namespace
}  // namespace e2e
