// The download screen and its transfer against a scripted register on virtual time, with real
// dump files: what the register heard byte for byte, the boxes the user saw in order, the line
// settings, the screen cell for cell, and that the file, the port and the window are left as
// they must be.
#include "transfer/download_screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "host/key_codes.h"
#include "host/seams.h"
#include "host_doubles/loopback_serial.h"
#include "link/link_blocks.h"
#include "screen/colour_scheme.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "tests/support/box_log.h"
#include "tests/support/dump_file_writer.h"
#include "tests/support/link_records.h"
#include "tests/support/screen_fixture.h"
#include "transfer/transfer_job.h"

using namespace host::key_codes;

namespace {

// The configured line: COM2 at 2400 baud, even parity, 8 data bits, 2 stop bits.
constexpr std::uint8_t kPort = 2;

std::vector<int> Upto(int count) {
  std::vector<int> blocks;
  for (int k = 0; k < count; ++k) blocks.push_back(k);
  return blocks;
}

// What DumpFileName names.
enum class FileKind { Dump, Missing, Directory };
// How the register answers: every block at once; block 1 refused once; each block a second
// after it came; the header block only.
enum class Register { AcksAll, RefusesBlockOneOnce, AcksSlowly, AcksTheHeaderOnly };

struct KeyBurst {
  std::uint64_t at;  // virtual ms after the screen was called
  std::vector<host::Keystroke> keys;
};

struct DownloadCase {
  const char* name;
  FileKind file = FileKind::Dump;
  int records = 3;
  int extra = 0;         // bytes after the last whole record
  long long cutTo = -1;  // the file cut to this many bytes
  int patchAt = -1;      // a header byte changed
  std::uint8_t patchValue = 0;
  Register reg = Register::AcksAll;
  std::uint8_t lineErrors = 0;  // the line status the port reports
  // Why the machine refuses the configured port; None: it has the port.
  host::PortTrouble refusal = host::PortTrouble::None;
  std::uint64_t plugPulledAt = UINT64_MAX;  // virtual ms after the screen was called
  std::vector<KeyBurst> keys = {{1000, {kKeyF10}}};
  // The boxes in order; "@" stands for the dump file's name (short enough to be shown whole).
  std::vector<std::string> boxes;
  bool header = true;            // the header block went out
  std::vector<int> blocks = {};  // the records whose blocks went out, in order
  bool eot = true;
};

void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class DownloadFixture : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    host::UseTerminal(screens);
    std::string pattern = (std::filesystem::temp_directory_path() / "kavella-dl-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    job.path = (directory_ / "TEST.DMP").string();
    ASSERT_LE(job.path.size(), 42u) << "the messages would shorten the name";
    Configuration() = DefaultConfigRecord();
    Configuration().serialPort = kPort;
    Configuration().baudRateIndex = 3;
    Configuration().parityIndex = 3;
    Configuration().wordLengthIndex = 2;
    Configuration().stopBits = 2;
    reg = std::make_unique<host::LoopbackSerial>(clock, kPort);
  }
  void TearDown() override {
    reg.reset();
    Configuration() = DefaultConfigRecord();
    std::filesystem::remove_all(directory_);
    ScreenTest::TearDown();
  }

  // The job that the download dialog would hand over: the fixture's file.
  DownloadJob job;

  const std::string& Name() const { return job.path; }

  void WriteDump(int records, int extra) { WriteDumpFile(Name(), records, extra, Record); }
  std::string FileBytes() const {
    std::ifstream in(Name(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void PatchFile(std::size_t offset, std::uint8_t value) {
    std::string bytes = FileBytes();
    bytes[offset] = static_cast<char>(value);
    std::ofstream(Name(), std::ios::binary | std::ios::trunc) << bytes;
  }

  // The register's answers to the header and to `blocks` blocks.
  void Script(Register how, int blocks) {
    reg->Answer(kHeaderBlock.size(), kAckByte);
    if (how == Register::AcksTheHeaderOnly) return;
    for (int k = 0; k < blocks; ++k) {
      if (how == Register::RefusesBlockOneOnce && k == 1) {
        reg->Answer(kDataBlockSize, kNakByte);
      }
      reg->Answer(kDataBlockSize, kAckByte, how == Register::AcksSlowly ? 1000 : 0);
    }
  }
  void Keys(const std::vector<KeyBurst>& bursts) {
    for (const KeyBurst& burst : bursts) screens.TypeAt(burst.at, burst.keys);
  }

  // What the register must have heard: the header block, the blocks of the given records with
  // their sequence characters counted over the acknowledged ones, and EOT.
  static std::string Wire(bool header, const std::vector<int>& blocks, bool eot) {
    std::string bytes = header ? std::string(kHeaderBlock) : "";
    for (const int k : blocks) bytes += Block(k);
    if (eot) bytes += static_cast<char>(kEot);
    return bytes;
  }

  BoxLog screens{clock};
  std::unique_ptr<host::LoopbackSerial> reg;

 private:
  std::filesystem::path directory_;
};

class DownloadTest : public DownloadFixture, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadTest, SendsTheFileAsScripted) {
  const DownloadCase& c = GetParam();
  reg->RefuseWith(c.refusal);
  if (c.plugPulledAt != UINT64_MAX) reg->PullPlugAt(clock.NowMs() + c.plugPulledAt);
  if (c.file == FileKind::Dump) {
    WriteDump(c.records, c.extra);
    if (c.cutTo >= 0) std::filesystem::resize_file(Name(), static_cast<std::uintmax_t>(c.cutTo));
    if (c.patchAt >= 0) PatchFile(static_cast<std::size_t>(c.patchAt), c.patchValue);
  } else if (c.file == FileKind::Directory) {
    std::filesystem::create_directory(Name());
  }
  const std::string before = c.file == FileKind::Dump ? FileBytes() : "";
  Script(c.reg, c.records);
  if (c.lineErrors != 0) reg->LineErrorsAt(clock.NowMs(), c.lineErrors);
  Keys(c.keys);
  const host::TextMemory screenBefore = host::Video();

  DownloadScreen(job);

  std::vector<std::string> expected;
  for (std::string box : c.boxes) {
    if (const auto at = box.find('@'); at != std::string::npos) box.replace(at, 1, Name());
    expected.push_back(box);
  }
  EXPECT_EQ(screens.boxes, expected);
  EXPECT_EQ(reg->Heard(), Wire(c.header, c.blocks, c.eot));
  if (c.file == FileKind::Dump) {
    EXPECT_EQ(FileBytes(), before) << "the dump file was changed";
  }
  // The port at the configured settings, closed again; the window gone.
  EXPECT_FALSE(reg->IsOpen());
  EXPECT_EQ(reg->Opens(), c.refusal == host::PortTrouble::None ? 1 : 0);
  EXPECT_EQ(reg->Closes(), reg->Opens());
  if (reg->Opens() == 1) {
    EXPECT_EQ(reg->Settings().baud, 2400);
    EXPECT_EQ(reg->Settings().parity, host::Parity::Even);
    EXPECT_EQ(reg->Settings().dataBits, 8);
    EXPECT_EQ(reg->Settings().stopBits, 2);
  }
  EXPECT_EQ(WindowStackSize(), 0u);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(RowOf(host::Video(), row), RowOf(screenBefore, row)) << "row " << row;
  }
}

const DownloadCase kDownloadCases[] = {
    {.name = "ThousandRecords",
     .records = 1000,
     .boxes = {"Download was successful"},
     .blocks = Upto(1000)},
    {.name = "HeaderOnlyFile", .records = 0, .boxes = {"Download was successful"}, .blocks = {}},
    {.name = "NakResendsTheBlock",
     .reg = Register::RefusesBlockOneOnce,
     .boxes = {"Download was successful"},
     .blocks = {0, 1, 1, 2}},
    {.name = "OtherVersionIsSent",
     .patchAt = 27,
     .patchValue = 0x09,
     .boxes = {"Download was successful"},
     .blocks = {0, 1, 2}},
    {.name = "PartialRecordAtTheEnd",
     .extra = 32,
     .boxes = {"Download was successful",
               "The partial record at the end of the dump file was not sent"},
     .blocks = {0, 1, 2}},
    {.name = "NoAcknowledge",
     .reg = Register::AcksTheHeaderOnly,
     .boxes = {"Timeout waiting for acknowledge", "Timeout transmitting data block"},
     .blocks = {0},
     .eot = false},
    {.name = "LineErrorAfterTheOutcome",
     .lineErrors = LineParity,
     .boxes = {"Download was successful", "Serial parity error"},
     .blocks = {0, 1, 2}},
    {.name = "DamagedSignature",
     .patchAt = 26,
     .patchValue = 0x00,
     .boxes = {"@ is corrupted"},
     .header = false,
     .eot = false},
    {.name = "ShorterThanItsHeader",
     .cutTo = 143,
     .boxes = {"Error reading @"},
     .header = false,
     .eot = false},
    {.name = "EmptyFile", .cutTo = 0, .boxes = {"Error reading @"}, .header = false, .eot = false},
    {.name = "FileCannotBeRead",
     .file = FileKind::Directory,
     .boxes = {"Error reading @"},
     .header = false,
     .eot = false},
    {.name = "FileMissing",
     .file = FileKind::Missing,
     .boxes = {"Error opening @"},
     .header = false,
     .eot = false},
    {.name = "EscOnTheScreen",
     .keys = {{1000, {'x', kKeyF9, kKeyEnter}}, {2000, {kKeyEsc}}},
     .boxes = {},
     .header = false,
     .eot = false},
    {.name = "F9InTheCancelBox",
     .reg = Register::AcksSlowly,
     .keys = {{1000, {kKeyF10}}, {1500, {kKeyEsc}}, {3000, {kKeyF9}}},
     .boxes = {"[F9 box]"},
     .blocks = {0},
     .eot = false},
    // Without F9 the box closes by itself after five seconds, and the download goes on.
    {.name = "CancelBoxClosesAfterFiveSeconds",
     .reg = Register::AcksSlowly,
     .keys = {{1000, {kKeyF10}}, {1500, {kKeyEsc}}},
     .boxes = {"[F9 box]", "Download was successful"},
     .blocks = {0, 1, 2}},
    // The device goes while the PC waits for the first block's ACK: the wait ends at once.
    {.name = "PlugPulledDuringTheExchange",
     .reg = Register::AcksTheHeaderOnly,
     .lineErrors = LineFraming,
     .plugPulledAt = 1500,
     .boxes = {"Timeout waiting for acknowledge", "Timeout transmitting data block",
               "/dev/ttyS1 was disconnected", "Serial framing error"},
     .blocks = {0},
     .eot = false},
    // A register switched off once it has the EOT lost nothing: no box says so.
    {.name = "PlugPulledAfterTheEot",
     .plugPulledAt = 1500,
     .boxes = {"Download was successful"},
     .blocks = {0, 1, 2}},
    {.name = "NoUart",
     .refusal = host::PortTrouble::NoSerialPort,
     .keys = {},
     .boxes = {"Error in Setup, port COM2 has not been detected",
               "/dev/ttyS1: no serial port; use --port or set KAVELLA_COM2",
               "No serial devices found: plug in the adapter"},
     .header = false,
     .eot = false},
    {.name = "DeviceMissing",
     .refusal = host::PortTrouble::Missing,
     .keys = {},
     .boxes = {"Error in Setup, port COM2 has not been detected",
               "/dev/ttyS1 does not exist; use --port or set KAVELLA_COM2",
               "No serial devices found: plug in the adapter"},
     .header = false,
     .eot = false},
    {.name = "NoPermission",
     .refusal = host::PortTrouble::PermissionDenied,
     .keys = {},
     .boxes = {"Error in Setup, port COM2 has not been detected",
               "/dev/ttyS1: permission denied; add the user to the dialout group"},
     .header = false,
     .eot = false},
    {.name = "PortHeldElsewhere",
     .refusal = host::PortTrouble::InUse,
     .keys = {},
     .boxes = {"Error initialising port COM2", "/dev/ttyS1 is in use by another program"},
     .header = false,
     .eot = false},
};

std::string CaseName(const ::testing::TestParamInfo<DownloadCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadTest, ::testing::ValuesIn(kDownloadCases), CaseName);

// The question when the register leaves the enquiry unanswered, 10 seconds after F10: Y sends
// it again, N ends the download, an answer that came while the question was up counts
// whichever the key, and the cause the line showed follows the outcome.
struct QuestionCase {
  const char* name;
  void (*script)(host::LoopbackSerial&);
  std::uint64_t keyAt;  // virtual ms after the screen was called
  host::KeyCode key;
  std::vector<std::string> boxes;
  int enquiries;
  bool sent;  // the records and EOT went out
};

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class EnquiryQuestionTest : public DownloadFixture,
                            public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(EnquiryQuestionTest, TakesYesOrNo) {
  const QuestionCase& c = GetParam();
  WriteDump(3, 0);
  c.script(*reg);
  screens.TypeAt(1000, {kKeyF10});
  screens.TypeAt(c.keyAt, {c.key});
  DownloadScreen(job);
  EXPECT_EQ(screens.boxes, c.boxes);
  std::string heard;
  for (int i = 1; i < c.enquiries; ++i) heard += kHeaderBlock;
  EXPECT_EQ(reg->Heard(), heard + Wire(true, c.sent ? Upto(3) : std::vector<int>{}, c.sent));
}

constexpr const char* kNoResponse = "No response to download enquiry, retry?";

INSTANTIATE_TEST_SUITE_P(
    Question, EnquiryQuestionTest,
    ::testing::Values(
        QuestionCase{.name = "YesSendsTheEnquiryAgain",
                     .script =
                         [](host::LoopbackSerial& reg) {
                           reg.Answer(kHeaderBlock.size(), "");
                           reg.Answer(kHeaderBlock.size(), kAckByte);
                           for (int k = 0; k < 3; ++k) reg.Answer(kDataBlockSize, kAckByte);
                         },
                     .keyAt = 12000,
                     .key = 'y',
                     .boxes = {kNoResponse, "Download was successful"},
                     .enquiries = 2,
                     .sent = true},
        QuestionCase{.name = "NoEndsTheDownload",
                     .script = [](host::LoopbackSerial&) {},
                     .keyAt = 12000,
                     .key = 'N',
                     .boxes = {kNoResponse, "Timeout transmitting header block"},
                     .enquiries = 1,
                     .sent = false},
        QuestionCase{.name = "AnswerWhileTheQuestionIsUpCounts",
                     .script =
                         [](host::LoopbackSerial& reg) {
                           reg.Answer(kHeaderBlock.size(), kAckByte, 10500);
                           for (int k = 0; k < 3; ++k) reg.Answer(kDataBlockSize, kAckByte);
                         },
                     .keyAt = 13000,
                     .key = 'n',
                     .boxes = {kNoResponse, "Download was successful"},
                     .enquiries = 1,
                     .sent = true},
        QuestionCase{.name = "TheCauseFollowsTheOutcome",
                     .script =
                         [](host::LoopbackSerial& reg) {
                           reg.OnByte([&reg](std::uint8_t b) {
                             reg.Send(std::string(1, static_cast<char>(b)));
                           });
                         },
                     .keyAt = 12000,
                     .key = 'n',
                     .boxes = {kNoResponse, "Timeout transmitting header block",
                               "The line echoes the PC: use the register's level-converter cable"},
                     .enquiries = 1,
                     .sent = false}),
    [](const ::testing::TestParamInfo<QuestionCase>& row) { return std::string(row.param.name); });

// The screen while it waits for F10: the window, its title and key line, the file's name and
// the job to start, every cell and its colour; the hint on the status line.
TEST_F(DownloadFixture, ScreenShowsTheFileAndTheJobToStart) {
  WriteDump(1, 0);
  FillScreen('\xB0', Scheme.Desktop);
  screens.TypeAt(1000, {kKeyEsc});
  Legend({{'d', Scheme.Desktop},
          {'s', 0x07},
          {'w', Scheme.TransferWindow},
          {'t', Scheme.TransferText},
          {'h', Scheme.TransferHighlight},
          {'k', Scheme.TransferKeysText},
          {'K', Scheme.TransferKeysHotKey}});
  const std::string name = Name();
  auto interior = [](std::uint16_t at, const std::string& text) {
    std::string row(70, ' ');
    row.replace(at - 6, text.size(), text);
    return "\xBA" + row + "\xBA\xB0\xB0";
  };
  auto paint = [](std::uint16_t at, const std::string& colours) {
    std::string row(70, 'w');
    row.replace(at - 6, colours.size(), colours);
    return "w" + row + "wss";
  };
  const std::string blank = interior(6, "");
  const std::string plain = paint(6, "");
  std::string top = "\xC9" + std::string(70, '\xCD') + "\xBB\xB0\xB0";
  top.replace(3, 27, " Download to Cash Register ");
  clock.At(clock.NowMs() + 500, [&] {
    ExpectRegion(
        5, 7,
        {top, blank, interior(10, "Dump file specification"), interior(10, name), blank, blank,
         interior(18, "Initiate  998 . (X) TTL  on the cash register."), blank, blank, blank, blank,
         interior(6, "             F10 Begin download                Esc Cancel             "),
         "\xC8" + std::string(70, '\xCD') + "\xBC\xB0\xB0", std::string(74, '\xB0')},
        {"w" + std::string(70, 'w') + "wdd", plain, paint(10, std::string(23, 'h')),
         paint(10, std::string(name.size(), 't')), plain, plain,
         paint(18, std::string(10, 't') + std::string(13, 'h') + std::string(23, 't')), plain,
         plain, plain, plain,
         paint(6,
               std::string(13, 'k') + "KKK" + std::string(31, 'k') + "KKK" + std::string(20, 'k')),
         "w" + std::string(70, 'w') + "wss", "dd" + std::string(72, 's')});
    EXPECT_EQ(
        RowText(25).substr(10, 70),
        "Restore program and data to the cash register from the dump file." + std::string(5, ' '));
    EXPECT_TRUE(reg->IsOpen());
  });
  DownloadScreen(job);
  EXPECT_EQ(reg->Heard(), "");
}

// Row 13 during the transfer: the blinking wait line until the register answers the header
// block, then the established line whose count starts at column 62 and grows by 68.
TEST_F(DownloadFixture, ByteCounterStandsAtColumn62) {
  WriteDump(3, 0);
  reg->Answer(kHeaderBlock.size(), kAckByte, 500);
  for (int k = 0; k < 3; ++k) reg->Answer(kDataBlockSize, kAckByte, 1000);
  screens.TypeAt(1000, {kKeyF10});
  Legend({{'w', Scheme.TransferWindow},
          {'b', static_cast<std::uint8_t>(Scheme.TransferWindow | 0x80)},
          {'h', Scheme.TransferHighlight}});
  const std::string established = "Communication established, bytes downloaded - ";
  const std::uint64_t start = clock.NowMs();
  struct Moment {
    std::uint64_t at;
    std::string text;  // columns 16 to 65
    std::string colours;
  };
  const Moment moments[] = {
      {1200, "  " + std::string("  Wait, establishing communications link ...  ") + "  ",
       "ww" + std::string(46, 'b') + "ww"},
      {2000, established + "0   ", std::string(46, 'w') + "hbww"},
      {3000, established + "68  ", std::string(46, 'w') + "hhww"},
      {4000, established + "136 ", std::string(46, 'w') + "hhhw"},
  };
  for (const Moment& m : moments) {
    clock.At(start + m.at, [&] { ExpectRegion(16, 13, {m.text}, {m.colours}); });
  }
  DownloadScreen(job);
  EXPECT_EQ(screens.boxes, std::vector<std::string>{"Download was successful"});
  EXPECT_EQ(reg->Heard(), Wire(true, {0, 1, 2}, true));
}

// F1 shows the download's help page with the port still open, and the screen comes back.
TEST_F(DownloadFixture, F1ShowsTheDownloadHelp) {
  WriteDump(1, 0);
  screens.TypeAt(1000, {kKeyF1});
  screens.TypeAt(2000, {kKeyEsc});
  screens.TypeAt(3000, {kKeyEsc});
  const std::uint64_t start = clock.NowMs();
  clock.At(start + 1500, [&] {
    EXPECT_EQ(RowText(15).substr(11, 12), "998 . (X) TL");
    EXPECT_TRUE(reg->IsOpen());
  });
  clock.At(start + 2500, [&] {
    EXPECT_EQ(RowText(13).substr(17, 46), "Initiate  998 . (X) TTL  on the cash register.");
  });
  DownloadScreen(job);
  EXPECT_EQ(reg->Heard(), "");
  EXPECT_EQ(reg->Opens(), 1);
}

// A long name is shown in its middle shortened on the screen (61 columns) and in the message
// (46 after "Error opening ").
TEST_F(DownloadFixture, LongNameIsShortened) {
  job.path = Name() + "/" + std::string(80, 'N') + ".DMP";
  screens.TypeAt(1000, {kKeyF10});
  clock.At(clock.NowMs() + 500, [&] {
    const std::string shown = RowText(10).substr(9, 62);
    EXPECT_EQ(shown.substr(0, 61), ShortenText(Name(), 61));
    EXPECT_EQ(shown.size(), 62u);
    EXPECT_EQ(shown[61], ' ');
    EXPECT_NE(shown.find("..."), std::string::npos);
  });
  DownloadScreen(job);
  EXPECT_EQ(screens.boxes, std::vector<std::string>{"Error opening " + ShortenText(Name(), 46)});
}

}  // namespace
