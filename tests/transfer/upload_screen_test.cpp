// The upload screen and its transfer on the in-memory terminal and virtual time, with the COM
// port wired to a scripted register and the dump file a real file in a temporary directory:
// what the screen shows, where the keys lead, what reaches the file and what the user is told.
#include "transfer/upload_screen.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "host/key_codes.h"
#include "host/seams.h"
#include "host_doubles/loopback_serial.h"
#include "link/incomplete_dump_file.h"
#include "link/link_blocks.h"
#include "link/link_protocol.h"
#include "screen/colour_scheme.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "tests/support/box_log.h"
#include "tests/support/key_script.h"
#include "tests/support/link_records.h"
#include "tests/support/screen_fixture.h"
#include "transfer/transfer_job.h"

using namespace host::key_codes;

namespace {

namespace fs = std::filesystem;

// The scripted register is wired to this port alone, so a test that configures another port number
// finds no device behind it.
constexpr std::uint8_t kPort = 1;
// The user presses F10 (or Esc) at this virtual time; the register's header comes later.
constexpr std::uint64_t kKeyAt = 1000;
constexpr std::uint64_t kHeaderAt = 2000;
// A group is 512 records of 68 bytes, 34816 bytes in all. The tests below rely on the file growing
// by this amount at once, not record by record.
constexpr std::uint64_t kGroupBytes = 512 * 68;

// Block k with its payload digits in lower case and check digits computed to fit them.
std::string LowerCaseBlock(int k) {
  // The sequence character goes in unchanged and only the payload digits are lowered. The check is
  // computed over the lowered text, so a receiver that refuses this block can do so only for its
  // letter case, not for a wrong check.
  std::string body(1, Sequence(k));
  for (char c : RecordToHex(Record(k))) body += static_cast<char>(std::tolower(c));
  return std::string(1, kStx) + body + HexByte(BlockCheck(body)) + std::string(1, kCr);
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // A text of nothing but spaces has to leave here, because substr with npos as its start would
  // throw.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The user at the terminal: notes every box shown, in order and with the virtual time it came
// up, dismisses each message with a key and answers each question with the next of answers.
class User : public BoxLog {
 public:
  // The clock goes to the base class and is also kept here, since BoxCameUp needs the time for
  // boxTimes.
  explicit User(host::VirtualClock& clock) : BoxLog(clock), clock_(clock) {}

  // The base class sees the screen first, so the box log stays complete. The title is looked for
  // on row 7, the top edge of the upload window, and the flag stays set once raised: a test that
  // runs several cases has to clear it itself.
  void Show(const host::TextMemory& memory) override {
    BoxLog::Show(memory);
    if (RowOf(memory, 7).find(" Upload from Cash Register ") != std::string::npos) {
      sawUploadScreen = true;
    }
  }

  // Used up from the front, one for each question. A question that comes up when none is left gets
  // no key from here.
  std::vector<host::KeyCode> answers;
  // Grows with each box and is not emptied when a test clears boxes, so its front is the first box
  // of the whole test.
  std::vector<std::uint64_t> boxTimes;
  bool sawUploadScreen = false;

 protected:
  // Keys are typed 100 ms after the box comes up, so a box stays up for some virtual time before
  // it goes. Any other kind of box only has its time noted and gets no key.
  void BoxCameUp(const ShownBox& box) override {
    boxTimes.push_back(clock_.NowMs());
    if (box.kind == BoxKind::Message) TypeAt(100, {kKeyEnter});
    if (box.kind == BoxKind::Question && !answers.empty()) {
      TypeAt(100, {answers.front()});
      answers.erase(answers.begin());
    }
  }

 private:
  host::VirtualClock& clock_;
};

// Runs body in a child process (for limits that must not reach the test program) and gives
// the report it wrote; empty when the child did not end normally.
std::string InChild(const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string report;
    try {
      report = body();
    } catch (...) {
      _exit(2);  // never back into the test runner
    }
    const ssize_t written = write(pipeEnds[1], report.data(), report.size());
    // Leaving with _exit skips destructors and the fixture's TearDown, so the temporary directory
    // is still there for the parent. A report that was not written in full gives exit code 1.
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  // The parent must give up its own write end, or the read below would never see the end of the
  // data and the loop would hang after the child has gone.
  close(pipeEnds[1]);
  std::string report;
  char chunk[256];
  // The pipe is drained before the child is waited for. In the other order a child with a report
  // larger than the pipe's buffer would block in write while the parent blocks in waitpid.
  for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
    report.append(chunk, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // The status in the text is the raw wait status, not the exit code: on Linux a child that left
  // with code 2 is reported as 512. The text matches no expected report, so the comparison in the
  // test fails and shows it.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child ended with status " + std::to_string(status);
  return report;
}

// Two texts "a" and "b" give "a | b", and no texts give an empty string.
std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : " | ") + text;
  return joined;
}

// Stands for the delete question and the write error, which name the dump file.
const std::string kDeleteQuestion = "<delete question>";
// The directory's name is random and known only after SetUp, while the table of upload cases is
// written without a fixture. The rows therefore carry these marks, and Expected puts the real
// texts in their place.
const std::string kWriteError = "<write error>";

class UploadScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    host::UseTerminal(user);
    reg = std::make_unique<host::LoopbackSerial>(clock, kPort);
    Configuration() = DefaultConfigRecord();
    std::string pattern = (fs::temp_directory_path() / "kavella-upload-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    name = dir + "/UPLOAD.DMP";
    // The dialog hands over the upload's temporary with its header; the file of the name is
    // replaced only by what the upload puts in place.
    temporary = DumpFileTemporaryName(name);
    MakeTemporary();
    job.path = name;
    FillScreen('\xB0', Scheme.Desktop);
  }
  void TearDown() override {
    reg.reset();
    fs::remove_all(dir);
    ScreenTest::TearDown();
  }

  // The job that the upload dialog would hand over: the fixture's file.
  UploadJob job;

  // The header-only temporary, as the upload dialog makes it.
  void MakeTemporary() const {
    host::File file = CreateDumpFileTemporary(name);
    ASSERT_TRUE(WriteDumpHeader(
        file, MakeDumpHeader(
                  {.ecrModel = "ER-3100", .serialNumber = "123", .uploadDate = "01/02/2024"})));
  }

  // A dump file of the job's name from an upload before, which only a finished upload replaces.
  static constexpr char kOldBackup[] = "the last good backup";
  void PlaceOldBackup() const { std::ofstream(name, std::ios::binary) << kOldBackup; }
  std::string NamedFileContents() const {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Takes an absolute time and turns it into the delay that TypeAt wants. The time must not lie
  // before now, since the unsigned difference would wrap to a huge delay; tests that call
  // UploadScreen more than once therefore add to clock.NowMs().
  void PressKeyAt(std::uint64_t at, host::KeyCode key) { user.TypeAt(at - clock.NowMs(), {key}); }

  // The register sends its header block, then a block for each ACK of the PC, then EOT.
  void RegisterSends(int blocks, bool eot) {
    reg->SendAt(kHeaderAt, kHeaderBlock);
    for (int k = 0; k < blocks; ++k) reg->Answer(1, Block(k));
    if (eot) reg->Answer(1, kEotByte);
  }

  // The boxes as the test writes them, with the texts that name the file filled in.
  std::vector<std::string> Expected(std::vector<std::string> boxes) const {
    for (std::string& box : boxes) {
      if (box == kDeleteQuestion) box = "Delete incomplete " + ShortenText(name, 40) + "?";
      if (box == kWriteError) box = "Error writing to " + ShortenText(name, 44);
    }
    return boxes;
  }

  // The file's size, or -1 when it is gone.
  static long long SizeOf(const std::string& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? -1 : static_cast<long long>(size);
  }
  long long FileSize() const { return SizeOf(name); }

  // The records after the header, each compared with what the register sent.
  void ExpectRecordsAsSent(int count) const {
    std::ifstream in(name, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(kDumpHeaderSize));
    for (int k = 0; k < count; ++k) {
      DumpRecord record{};
      in.read(reinterpret_cast<char*>(record.bytes.data()), kDumpRecordSize);
      ASSERT_TRUE(in) << "record " << k << " missing";
      ASSERT_EQ(record, Record(k)) << "record " << k;
    }
  }

  // Counts over everything the PC has sent in this test. A NAK is not counted, so a refused block
  // does not raise the number.
  int Acks() const {
    const std::string heard = reg->Heard();
    return static_cast<int>(std::count(heard.begin(), heard.end(), kAck));
  }

  User user{clock};
  std::unique_ptr<host::LoopbackSerial> reg;
  std::string dir;
  std::string name;
  std::string temporary;
};

// The window's interior text from column 6, padded to its 70 columns and framed.
std::string Inside(const std::string& text) {
  return "\xBA" + text + std::string(70 - text.size(), ' ') + "\xBA";
}

TEST_F(UploadScreenTest, TheDumpFileSpecificationShowsAUtf8NameAsItsCharacters) {
  std::string longName = "/" + std::string(60, 'a') + "/";
  // Each of these characters takes two bytes, so with the ending the name is 96 characters but 126
  // bytes long. Cutting it by bytes would give another result than cutting it to the 61 characters
  // of the field.
  for (int i = 0; i < 30; ++i) longName += "\xC3\xA4";
  const struct {
    std::string name;
    std::string shown;
  } rows[] = {
      {"/srv/B\xC3\xA4"
       "ckerei-\xE2\x82\xAC/\xC3\x84\xC3\x96\xC3\x9C.DMP",
       "/srv/B\x84"
       "ckerei-?/\x8E\x99\x9A.DMP"},
      // Shortened as the characters shown, not as the bytes.
      {longName + ".DMP",
       ShortenText("/" + std::string(60, 'a') + "/" + std::string(30, '\x84') + ".DMP", 61)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    job.path = row.name;
    std::string shown;
    // The field is copied 1 ms before Esc takes the window away. It covers columns 10 to 70 of row
    // 10, 61 cells; the row and column are counted from 1 and the cell array from 0.
    clock.At(clock.NowMs() + kKeyAt - 1, [&shown] {
      const host::TextMemory& video = host::Video();
      for (int column = 10; column <= 70; ++column)
        shown += static_cast<char>(video.cells[9 * host::kColumns + column - 1].ch);
    });
    // Counted from the present time because the first row has already moved the clock on. Neither
    // path exists, so Esc brings up a delete error, which the user dismisses.
    PressKeyAt(clock.NowMs() + kKeyAt, kKeyEsc);
    UploadScreen(job);
    EXPECT_EQ(shown, row.shown + std::string(61 - row.shown.size(), ' '));
  }
}

TEST_F(UploadScreenTest, ShowsTheScreenCellForCell) {
  // The path has 67 characters and the field 61, so the expected row shows the first 29, three
  // dots and the last 29.
  job.path = "/nonexistent/kavella/dump-files-of-the-shop/second-register/UP1.DMP";
  host::TextMemory shown{};
  clock.At(kKeyAt - 1, [&shown] { shown = host::Video(); });
  PressKeyAt(kKeyAt, kKeyEsc);
  UploadScreen(job);
  const host::TextMemory after = host::Video();

  // The region helpers read the live screen, so the snapshot taken before Esc is put there while
  // it is compared. The real final screen is kept in after and put back before the check that the
  // window has gone.
  host::Video() = shown;
  const std::string title = " Upload from Cash Register ";
  ExpectRegion(5, 7,
               {
                   "\xC9\xCD\xCD" + title + std::string(41, '\xCD') + "\xBB",
                   Inside(""),
                   Inside("    Dump file specification"),
                   Inside("    /nonexistent/kavella/dump-fil...-shop/second-register/UP1.DMP"),
                   Inside(""),
                   Inside(""),
                   Inside("            Initiate  996 . (X) TTL  on the cash register."),
                   Inside(""),
                   Inside(""),
                   Inside(""),
                   Inside(""),
                   Inside("             F10 Begin upload                  Esc Cancel             "),
                   "\xC8" + std::string(70, '\xCD') + "\xBC",
               });
  Legend({{'w', Scheme.TransferWindow},
          {'t', Scheme.TransferText},
          {'h', Scheme.TransferHighlight},
          {'k', Scheme.TransferKeysText},
          {'K', Scheme.TransferKeysHotKey},
          {'s', 0x07},
          {'d', Scheme.Desktop}});
  const std::string w = std::string(72, 'w');
  // The shadow lies two columns to the right of the window and one row below it. The window's
  // first row therefore has desktop cells at its right, and the extra fourteenth row starts with
  // two desktop cells before its 72 shadow cells.
  const std::string ws = w + "ss";
  ExpectRegion(5, 7, {},
               {
                   w + "dd",
                   ws,
                   "wwwww" + std::string(23, 'h') + std::string(44, 'w') + "ss",
                   "wwwww" + std::string(61, 't') + std::string(6, 'w') + "ss",
                   ws,
                   ws,
                   std::string(13, 'w') + std::string(10, 't') + std::string(13, 'h') +
                       std::string(23, 't') + std::string(13, 'w') + "ss",
                   ws,
                   ws,
                   ws,
                   ws,
                   "w" + std::string(13, 'k') + "KKK" + std::string(31, 'k') + "KKK" +
                       std::string(20, 'k') + "wss",
                   ws,
                   "dd" + std::string(72, 's'),
               });
  // The hint's 62 characters and 8 spaces make up columns 11 to 80, so remains of a longer hint at
  // the end of the row would show.
  EXPECT_EQ(RowText(25).substr(10),
            "Save program and data from the cash register to the dump file." + std::string(8, ' '));
  EXPECT_EQ(AttrAt(11, 25), Scheme.HintText);
  EXPECT_EQ(shown.cursorShape, host::CursorShape::Hidden);

  // Esc tried to delete a file that is not there; the window is gone again afterwards.
  EXPECT_EQ(user.boxes, std::vector<std::string>{"Error deleting unused dumpfile header"});
  host::Video() = after;
  // Thirteen window rows and the shadow row below them make rows 7 to 20.
  for (int row = 7; row <= 20; ++row) EXPECT_EQ(RowText(row), std::string(80, '\xB0')) << row;
  EXPECT_EQ(WindowStackSize(), 0u);
  EXPECT_FALSE(reg->IsOpen());
}

TEST_F(UploadScreenTest, EscDeletesTheHeaderOnlyFileAndOtherKeysAreIgnored) {
  PlaceOldBackup();
  KeyScript keys(clock, user, {{'x'}, {kKeyEnter, kKeyF9}, {kKeyEsc}});
  UploadScreen(job);
  EXPECT_EQ(TextOf(keys.Before(2), 18, 13, 8), "Initiate") << "still waiting after the keys";
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(NamedFileContents(), kOldBackup);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(reg->Opens(), 1);
  EXPECT_EQ(reg->Closes(), 1);
  EXPECT_EQ(reg->Heard(), "");
}

TEST_F(UploadScreenTest, F1ShowsTheHelpOnStartingAnUploadWithThePortStillOpen) {
  // The first Esc closes the help and the second leaves the upload screen, so the file must
  // survive the first and be gone at the end.
  KeyScript keys(clock, user, {{kKeyF1}, {kKeyEsc}, {kKeyEsc}});
  bool openDuringHelp = false;
  // Falls between F1 and the first Esc, while the help is up.
  clock.At(KeyScript::kStepMs * 2 - 10, [&] { openDuringHelp = reg->IsOpen(); });
  UploadScreen(job);
  EXPECT_EQ(TextOf(keys.Before(1), 8, 3, 6), " Help ");
  EXPECT_EQ(TextOf(keys.Before(1), 12, 5, 29), "Upload from the cash register");
  EXPECT_TRUE(openDuringHelp);
  EXPECT_EQ(TextOf(keys.Before(2), 8, 7, 27), " Upload from Cash Register ");
  EXPECT_EQ(TextOf(keys.Before(2), 18, 13, 23), "Initiate  996 . (X) TTL");
  EXPECT_EQ(TextOf(keys.Before(2), 11, 25, 12), "Save program");
  EXPECT_EQ(reg->Opens(), 1);
  EXPECT_EQ(FileSize(), -1);
}

// A row names only what differs from a COM1 whose device opens without trouble and a machine with
// no serial devices. The expected boxes are listed in the order they come up.
struct PortCase {
  const char* what;
  std::uint8_t configuredPort = kPort;
  host::PortTrouble refusal = host::PortTrouble::None;
  const char* device = "";  // the device's name, when not the default
  host::SerialDeviceList present = {.directory = "/dev", .names = {}};
  std::vector<std::string> boxes;
  // True only for a port held by another program: there the window is already up when opening
  // fails, while the other causes are reported before it is drawn.
  bool windowShown = false;
};

TEST_F(UploadScreenTest, APortThatCannotBeHadIsReportedWithItsCauseAndTheOldFileStays) {
  using host::PortTrouble;
  const PortCase cases[] = {
      {.what = "no UART at COM1",
       .refusal = PortTrouble::NoSerialPort,
       .present = {.directory = "/dev", .names = {"ttyUSB0", "ttyS1"}},
       .boxes = {"Error in Setup, port COM1 has not been detected",
                 "/dev/ttyS0: no serial port; use --port or set KAVELLA_COM1",
                 "Serial devices in /dev: ttyUSB0, ttyS1"}},
      {.what = "COM2 configured, nothing there",
       .configuredPort = 2,
       .boxes = {"Error in Setup, port COM2 has not been detected",
                 "/dev/ttyS1 does not exist; use --port or set KAVELLA_COM2",
                 "No serial devices found: plug in the adapter"}},
      {.what = "no permission",
       .refusal = PortTrouble::PermissionDenied,
       .device = "/dev/ttyUSB0",
       .boxes = {"Error in Setup, port COM1 has not been detected",
                 "/dev/ttyUSB0: permission denied; add the user to the dialout group"}},
      {.what = "no permission on a long path, shortened beside the brief advice",
       .refusal = PortTrouble::PermissionDenied,
       .device = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
       .boxes = {"Error in Setup, port COM1 has not been detected",
                 "/dev/seria...f00-port0: permission denied; add the user to dialout"}},
      {.what = "held by another program",
       .refusal = PortTrouble::InUse,
       .device = "/dev/ttyUSB0",
       .boxes = {"Error initialising port COM1", "/dev/ttyUSB0 is in use by another program"},
       .windowShown = true},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.what);
    user.boxes.clear();
    user.sawUploadScreen = false;
    Configuration().serialPort = c.configuredPort;
    reg->RefuseWith(c.refusal);
    reg->SetDeviceName(c.device);
    reg->SetPresentDevices(c.present);
    PlaceOldBackup();
    MakeTemporary();
    UploadScreen(job);
    EXPECT_EQ(user.boxes, c.boxes);
    EXPECT_EQ(user.sawUploadScreen, c.windowShown);
    EXPECT_EQ(WindowStackSize(), 0u);
    EXPECT_EQ(reg->Opens(), 0);
    EXPECT_EQ(NamedFileContents(), kOldBackup) << "no header-only file replaces it";
    EXPECT_FALSE(fs::exists(temporary));
  }
}

// A device that refuses the line is given back at once, as one that cannot be had.
TEST_F(UploadScreenTest, ADeviceThatRefusesTheLineIsClosedAndReported) {
  reg->RefuseSettings(true);
  PlaceOldBackup();
  MakeTemporary();
  UploadScreen(job);
  EXPECT_EQ(user.boxes, (std::vector<std::string>{
                            "Error initialising port COM1",
                            "/dev/ttyS0 refused the line settings; choose another speed"}));
  EXPECT_EQ(WindowStackSize(), 0u);
  EXPECT_EQ(reg->Opens(), 1);
  EXPECT_FALSE(reg->IsOpen());
  EXPECT_EQ(NamedFileContents(), kOldBackup);
  EXPECT_FALSE(fs::exists(temporary));
}

struct LineCase {
  std::uint8_t baudRateIndex;
  std::uint8_t parityIndex;
  std::uint8_t wordLengthIndex;
  std::uint8_t stopBits;
  long baud;
  std::uint8_t dataBits;
  host::Parity parity;
  std::uint8_t stopBitsSet;
};

TEST_F(UploadScreenTest, TheConfiguredLineReachesTheDevice) {
  const LineCase cases[] = {
      {.baudRateIndex = 1,
       .parityIndex = 2,
       .wordLengthIndex = 1,
       .stopBits = 1,
       .baud = 9600,
       .dataBits = 7,
       .parity = host::Parity::Odd,
       .stopBitsSet = 1},
      {.baudRateIndex = 3,
       .parityIndex = 3,
       .wordLengthIndex = 2,
       .stopBits = 2,
       .baud = 2400,
       .dataBits = 8,
       .parity = host::Parity::Even,
       .stopBitsSet = 2},
      {.baudRateIndex = 5,
       .parityIndex = 1,
       .wordLengthIndex = 2,
       .stopBits = 1,
       .baud = 600,
       .dataBits = 8,
       .parity = host::Parity::None,
       .stopBitsSet = 1},
      // Values a damaged file could hold: the defaults' instead.
      {.baudRateIndex = 9,
       .parityIndex = 0,
       .wordLengthIndex = 3,
       .stopBits = 7,
       .baud = 9600,
       .dataBits = 7,
       .parity = host::Parity::Odd,
       .stopBitsSet = 1},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.baud);
    Configuration().baudRateIndex = c.baudRateIndex;
    Configuration().parityIndex = c.parityIndex;
    Configuration().wordLengthIndex = c.wordLengthIndex;
    Configuration().stopBits = c.stopBits;
    const int configures = reg->Configures();
    user.Type({kKeyEsc});
    UploadScreen(job);
    EXPECT_EQ(reg->Configures(), configures + 1);
    EXPECT_EQ(reg->Settings().baud, c.baud);
    EXPECT_EQ(reg->Settings().dataBits, c.dataBits);
    EXPECT_EQ(reg->Settings().parity, c.parity);
    EXPECT_EQ(reg->Settings().stopBits, c.stopBitsSet);
  }
}

struct UploadCase {
  const char* name;
  bool header = true;
  int blocks = 0;
  bool eot = true;
  std::uint8_t lineErrors = 0;
  std::uint64_t plugPulledAt = UINT64_MAX;
  std::vector<host::KeyCode> answers = {};
  std::vector<std::string> boxes = {};
  long long fileSize;  // -1: deleted, the old dump file stays as it was
  // Not always the number of blocks sent: records that had not yet gone to the file when the
  // exchange failed are lost.
  int recordsKept;
  // The first box came this long after the exchange's last event (F10 or a byte of the PC).
  std::uint64_t boxAfterFrom = 0;
  // The box may come up to 50 ms late unless a row sets its own bounds.
  std::uint64_t boxAfterTo = 50;
};

// GoogleTest finds this function by the argument's type and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class UploadTransferTest : public UploadScreenTest,
                           public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadTransferTest, EndsAsScripted) {
  const UploadCase& c = GetParam();
  if (c.header) RegisterSends(c.blocks, c.eot);
  if (c.lineErrors != 0) reg->LineErrorsAt(kHeaderAt + 100, c.lineErrors);
  reg->PullPlugAt(c.plugPulledAt);
  user.answers = c.answers;
  PlaceOldBackup();
  PressKeyAt(kKeyAt, kKeyF10);
  UploadScreen(job);

  EXPECT_EQ(user.boxes, Expected(c.boxes));
  if (c.fileSize < 0) {
    EXPECT_EQ(NamedFileContents(), kOldBackup);
  } else {
    EXPECT_EQ(FileSize(), c.fileSize);
    ExpectRecordsAsSent(c.recordsKept);
  }
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(Acks(), c.header ? c.blocks + 1 : 0);
  ASSERT_FALSE(user.boxTimes.empty());
  const std::uint64_t lastEvent = reg->HeardLog().empty() ? kKeyAt : reg->HeardLog().back().at;
  EXPECT_GE(user.boxTimes.front() - lastEvent, c.boxAfterFrom);
  EXPECT_LE(user.boxTimes.front() - lastEvent, c.boxAfterTo);
  EXPECT_FALSE(reg->IsOpen());
  EXPECT_EQ(WindowStackSize(), 0u);
  EXPECT_EQ(TextOf(host::Video(), 18, 13, 8), "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0");
}

// Signed like the result of FileSize, so that it can be added to and compared with sizes that may
// be -1.
constexpr long long kHeaderOnly = kDumpHeaderSize;

INSTANTIATE_TEST_SUITE_P(
    Upload, UploadTransferTest,
    ::testing::Values(UploadCase{.name = "SixHundredBlocks",
                                 .blocks = 600,
                                 .boxes = {"Data upload was successful"},
                                 .fileSize = kHeaderOnly + 600 * 68,
                                 .recordsKept = 600,
                                 .boxAfterFrom = kEndQuietMs,
                                 .boxAfterTo = kEndQuietMs + 50},
                      UploadCase{.name = "OneWholeGroup",
                                 .blocks = 512,
                                 .boxes = {"Data upload was successful"},
                                 .fileSize = kHeaderOnly + kGroupBytes,
                                 .recordsKept = 512,
                                 .boxAfterFrom = kEndQuietMs,
                                 .boxAfterTo = kEndQuietMs + 50},
                      UploadCase{.name = "EotFirst",
                                 .blocks = 0,
                                 .boxes = {"Data upload was successful"},
                                 .fileSize = kHeaderOnly,
                                 .recordsKept = 0,
                                 .boxAfterFrom = kEndQuietMs,
                                 .boxAfterTo = kEndQuietMs + 50},
                      UploadCase{.name = "LineErrorAfterTheOutcome",
                                 .blocks = 2,
                                 .lineErrors = LineParity,
                                 .boxes = {"Data upload was successful", "Serial parity error"},
                                 .fileSize = kHeaderOnly + 2 * 68,
                                 .recordsKept = 2,
                                 .boxAfterFrom = kEndQuietMs,
                                 .boxAfterTo = kEndQuietMs + 50},
                      // A register switched off after its EOT lost nothing: no box says so.
                      UploadCase{.name = "PlugPulledAfterTheEot",
                                 .blocks = 2,
                                 .plugPulledAt = kHeaderAt + 50,
                                 .boxes = {"Data upload was successful"},
                                 .fileSize = kHeaderOnly + 2 * 68,
                                 .recordsKept = 2,
                                 .boxAfterTo = kEndQuietMs},
                      // No puts in place every block that was acknowledged.
                      UploadCase{.name = "StallAfter520KeptKeepsEveryAcknowledgedBlock",
                                 .blocks = 520,
                                 .eot = false,
                                 .answers = {'n'},
                                 .boxes = {"Timeout receiving block start code", kDeleteQuestion},
                                 .fileSize = kHeaderOnly + 520 * 68,
                                 .recordsKept = 520,
                                 .boxAfterFrom = 10000,
                                 .boxAfterTo = 10050},
                      UploadCase{.name = "StallAfter520Deleted",
                                 .blocks = 520,
                                 .eot = false,
                                 .answers = {'Y'},
                                 .boxes = {"Timeout receiving block start code", kDeleteQuestion},
                                 .fileSize = -1,
                                 .recordsKept = 0,
                                 .boxAfterFrom = 10000,
                                 .boxAfterTo = 10050},
                      // The wait for the next block ends as soon as the device has gone; the
                      // cause comes after the outcome, the line error and the question after it.
                      UploadCase{.name = "PlugPulledAfterTwoBlocks",
                                 .blocks = 2,
                                 .eot = false,
                                 .lineErrors = LineOverrun,
                                 .plugPulledAt = kHeaderAt + 500,
                                 .answers = {'N'},
                                 .boxes = {"Timeout receiving block start code",
                                           "/dev/ttyS0 was disconnected", "Serial overrun error",
                                           kDeleteQuestion},
                                 .fileSize = kHeaderOnly + 2 * 68,
                                 .recordsKept = 2,
                                 // At the pull, some 500 ms after the last ACK, not 10 s later.
                                 .boxAfterFrom = 450,
                                 .boxAfterTo = 550},
                      UploadCase{.name = "NoHeaderKept",
                                 .header = false,
                                 .answers = {'N'},
                                 .boxes = {"Timeout receiving header block", kDeleteQuestion},
                                 .fileSize = kHeaderOnly,
                                 .recordsKept = 0,
                                 .boxAfterFrom = 10000,
                                 .boxAfterTo = 10050}),
    [](const ::testing::TestParamInfo<UploadCase>& row) { return row.param.name; });

TEST_F(UploadScreenTest, EachRecordIsInTheTemporaryBeforeItsBlockIsAcknowledged) {
  PlaceOldBackup();
  RegisterSends(600, true);
  std::vector<long long> sizeAtAck;
  std::vector<std::string> namedAtAck;
  reg->OnByte([&](std::uint8_t) {
    sizeAtAck.push_back(SizeOf(temporary));
    namedAtAck.push_back(NamedFileContents());
  });
  PressKeyAt(kKeyAt, kKeyF10);
  UploadScreen(job);
  // Byte 0 is the header's ACK, byte k the ACK of the k-th block.
  ASSERT_EQ(sizeAtAck.size(), 601u);
  for (std::size_t k = 0; k < sizeAtAck.size(); ++k) {
    ASSERT_EQ(sizeAtAck[k], kHeaderOnly + static_cast<long long>(k) * 68) << "ACK " << k;
  }
  EXPECT_EQ(namedAtAck, std::vector<std::string>(601, kOldBackup)) << "replaced only at the end";
  EXPECT_EQ(FileSize(), kHeaderOnly + 600 * 68);
  ExpectRecordsAsSent(600);
}

TEST_F(UploadScreenTest, TheScreenShowsTheWaitTheLinkAndTheByteCount) {
  reg->SendAt(kHeaderAt, kHeaderBlock);
  // The delay holds back the first block for a second, which leaves the count at 0 long enough for
  // the snapshot 500 ms after the header.
  reg->Answer(1, Block(0), 1000);
  reg->Answer(1, Block(1));
  reg->Answer(1, kEotByte);
  host::TextMemory waiting{};
  host::TextMemory established{};
  clock.At(kHeaderAt - 500, [&] { waiting = host::Video(); });
  clock.At(kHeaderAt + 500, [&] { established = host::Video(); });
  std::vector<std::string> counts;
  // The count is read while an ACK goes out. Entry 0 belongs to the header's ACK and is not
  // compared; entries 1 and 2 show that the screen already counts a block when it is acknowledged.
  reg->OnByte([&](std::uint8_t) { counts.push_back(Trimmed(TextOf(host::Video(), 17, 13, 48))); });
  PressKeyAt(kKeyAt, kKeyF10);
  UploadScreen(job);

  EXPECT_EQ(TextOf(waiting, 18, 13, 46), "  Wait, establishing communications link ...  ");
  // Bit 0x80 of a text attribute makes the cell blink. The message covers columns 18 to 63, and
  // both ends are checked.
  EXPECT_EQ(AttrOf(waiting, 18, 13), Scheme.TransferWindow | 0x80);
  EXPECT_EQ(AttrOf(waiting, 63, 13), Scheme.TransferWindow | 0x80);
  EXPECT_EQ(TextOf(established, 17, 13, 46), "Communication established, bytes uploaded - 0 ");
  EXPECT_EQ(AttrOf(established, 17, 13), Scheme.TransferWindow);
  // The text before the number is 44 characters long and starts in column 17, so the number starts
  // in column 61, where the colour changes.
  EXPECT_EQ(TextOf(established, 61, 13, 1), "0");
  EXPECT_EQ(AttrOf(established, 61, 13), Scheme.TransferHighlight);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[1], "Communication established, bytes uploaded - 68");
  EXPECT_EQ(counts[2], "Communication established, bytes uploaded - 136");
  EXPECT_EQ(user.boxes, std::vector<std::string>{"Data upload was successful"});
}

TEST_F(UploadScreenTest, APayloadInLowerCaseIsRefusedAndTheRepeatStored) {
  reg->SendAt(kHeaderAt, kHeaderBlock);
  reg->Answer(1, Block(0));
  reg->Answer(1, LowerCaseBlock(1));
  // Each answer waits for one byte of the PC, whichever it is. The NAK for the lower-case block
  // therefore releases this repeat, and its ACK releases the EOT.
  reg->Answer(1, Block(1));
  reg->Answer(1, kEotByte);
  PressKeyAt(kKeyAt, kKeyF10);
  UploadScreen(job);
  EXPECT_EQ(reg->Heard(), (std::string{kAck, kAck, kNak, kAck}));
  EXPECT_EQ(FileSize(), kHeaderOnly + 2 * 68);
  ExpectRecordsAsSent(2);
  EXPECT_EQ(user.boxes, std::vector<std::string>{"Data upload was successful"});
}

TEST_F(UploadScreenTest, ACancelledUploadAsksWhetherToDelete) {
  reg->SendAt(kHeaderAt, kHeaderBlock);
  reg->Answer(1, Block(0));
  // Held back for 2 seconds after the ACK of block 0, so it arrives at about 4000, well after the
  // Esc at 2500.
  reg->Answer(1, Block(1), 2000);
  PressKeyAt(kKeyAt, kKeyF10);
  PressKeyAt(kHeaderAt + 500, kKeyEsc);
  // Pressed at 4500, after the Esc and the late block. Its box is expected before the delete
  // question, so the screen must still take keys at that time and ask only afterwards.
  PressKeyAt(kHeaderAt + 2500, kKeyF9);
  user.answers = {'Y'};
  UploadScreen(job);
  EXPECT_EQ(user.boxes, Expected({"[F9 box]", kDeleteQuestion}));
  EXPECT_EQ(FileSize(), -1);
  EXPECT_EQ(Acks(), 2) << "the cancelled block is not acknowledged";
}

// The register's header at kHeaderAt, its one block a second after the PC's ACK, then EOT.
void LateUpload(host::LoopbackSerial& reg) {
  reg.SendAt(kHeaderAt, kHeaderBlock);
  reg.Answer(1, Block(0), 1000);
  reg.Answer(1, kEotByte);
}

struct KeyBurst {
  std::uint64_t at;  // ms after kHeaderAt
  std::vector<host::Keystroke> keys;
};

// The cancel box during an upload: an Esc typed while the link runs opens it at the look after
// the next good block, only F9 as the last key read in it cancels, and it closes by itself
// after five seconds; of the keys typed while the link waits, the newest five are kept for it.
struct CancelCase {
  const char* name;
  void (*script)(host::LoopbackSerial&);
  std::vector<KeyBurst> keys;
  std::vector<host::KeyCode> answers = {};
  std::vector<std::string> boxes;
  int acks;
  // The last box came up this long after kHeaderAt.
  std::uint64_t lastBoxFrom;
  std::uint64_t lastBoxTo;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class UploadCancelTest : public UploadScreenTest,
                         public ::testing::WithParamInterface<CancelCase> {};

TEST_P(UploadCancelTest, KeysTypedDuringTheTransfer) {
  const CancelCase& c = GetParam();
  c.script(*reg);
  for (const KeyBurst& burst : c.keys) {
    user.TypeAt(kHeaderAt + burst.at - clock.NowMs(), burst.keys);
  }
  user.answers = c.answers;
  PressKeyAt(kKeyAt, kKeyF10);
  UploadScreen(job);
  EXPECT_EQ(user.boxes, Expected(c.boxes));
  EXPECT_EQ(Acks(), c.acks);
  ASSERT_FALSE(user.boxTimes.empty());
  EXPECT_GE(user.boxTimes.back(), kHeaderAt + c.lastBoxFrom);
  EXPECT_LE(user.boxTimes.back(), kHeaderAt + c.lastBoxTo);
}

INSTANTIATE_TEST_SUITE_P(
    Cancel, UploadCancelTest,
    ::testing::Values(
        CancelCase{.name = "EscThenF9AfterAnotherKey",
                   .script =
                       [](host::LoopbackSerial& reg) {
                         reg.SendAt(kHeaderAt, kHeaderBlock);
                         reg.Answer(1, Block(0));
                         reg.Answer(1, Block(1), 2000);
                       },
                   .keys = {{500, {kKeyEsc}}, {3000, {'x', kKeyF9}}},
                   .answers = {'Y'},
                   .boxes = {"[F9 box]", kDeleteQuestion},
                   .acks = 2,
                   .lastBoxFrom = 3000,
                   .lastBoxTo = 3010},
        CancelCase{.name = "BoxClosesAfterFiveSeconds",
                   .script = LateUpload,
                   .keys = {{500, {kKeyEsc, 'x'}}},
                   .boxes = {"[F9 box]", "Data upload was successful"},
                   .acks = 2,
                   .lastBoxFrom = 6000 + kEndQuietMs,
                   .lastBoxTo = 6020 + kEndQuietMs},
        CancelCase{.name = "F9WithoutEscDoesNothing",
                   .script =
                       [](host::LoopbackSerial& reg) {
                         reg.SendAt(kHeaderAt, kHeaderBlock);
                         for (int k = 0; k < 2; ++k) reg.Answer(1, Block(k));
                         reg.Answer(1, kEotByte);
                       },
                   .keys = {{0, {kKeyF9, kKeyF9}}},
                   .boxes = {"Data upload was successful"},
                   .acks = 3,
                   .lastBoxFrom = kEndQuietMs,
                   .lastBoxTo = kEndQuietMs + 20},
        CancelCase{.name = "FiveKeysKeepTheEsc",
                   .script = LateUpload,
                   .keys = {{500, {kKeyEsc, 'a', 'b', 'c', 'd'}}},
                   .boxes = {"[F9 box]", "Data upload was successful"},
                   .acks = 2,
                   .lastBoxFrom = 6000 + kEndQuietMs,
                   .lastBoxTo = 6020 + kEndQuietMs},
        CancelCase{.name = "SixKeysThrowTheEscAway",
                   .script = LateUpload,
                   .keys = {{500, {kKeyEsc, 'a', 'b', 'c', 'd', 'e'}}},
                   .boxes = {"Data upload was successful"},
                   .acks = 2,
                   .lastBoxFrom = 1000 + kEndQuietMs,
                   .lastBoxTo = 1020 + kEndQuietMs},
        // One byte a millisecond: the block's last byte comes at 1147, after the keys.
        CancelCase{.name = "SixKeysAsTheBlockEndsThrowTheEscAway",
                   .script =
                       [](host::LoopbackSerial& reg) {
                         reg.PaceBytes(1);
                         LateUpload(reg);
                       },
                   .keys = {{1144, {kKeyEsc, 'a', 'b', 'c', 'd', 'e'}}},
                   .boxes = {"Data upload was successful"},
                   .acks = 2,
                   .lastBoxFrom = 1147 + kEndQuietMs,
                   .lastBoxTo = 1160 + kEndQuietMs}),
    [](const ::testing::TestParamInfo<CancelCase>& row) { return std::string(row.param.name); });

// The cancel box: a framed box in the message colours, " F9 " set off in the window's own.
// Once it has closed by itself, the transfer window is as it was under it, with the count of
// the block kept before it came up.
TEST_F(UploadScreenTest, TheCancelBoxShowsItsLineAndGoesAgain) {
  LateUpload(*reg);
  PressKeyAt(kHeaderAt + 500, kKeyEsc);
  PressKeyAt(kKeyAt, kKeyF10);
  host::TextMemory under{};
  clock.At(kHeaderAt + 900, [&under] { under = host::Video(); });
  Legend({{'w', Scheme.MessageWindow}, {'t', Scheme.MessageText}});
  int checks = 0;  // the test fails unless both moments were looked at
  clock.At(kHeaderAt + 2000, [this, &checks] {
    ++checks;
    ExpectRegion(
        18, 10,
        {"\xDB" + std::string(44, '\xDF') + "\xDB", "\xDB" + std::string(44, ' ') + "\xDB",
         "\xDB   Press  F9  to cancel the data transfer   \xDB",
         "\xDB" + std::string(44, ' ') + "\xDB", "\xDB" + std::string(44, '\xDC') + "\xDB"},
        {std::string(46, 'w'), std::string(46, 'w'),
         "wwww" + std::string(6, 't') + "wwww" + std::string(28, 't') + "wwww",
         std::string(46, 'w'), std::string(46, 'w')});
  });
  clock.At(kHeaderAt + 6500, [&under, &checks] {
    ++checks;
    for (int row = 10; row <= 15; ++row) {
      std::string expected = TextOf(under, 18, row, 48);
      if (row == 13) expected.replace(61 - 18, 2, "68");
      EXPECT_EQ(TextOf(host::Video(), 18, row, 48), expected) << "row " << row;
    }
  });
  UploadScreen(job);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(user.boxes, (std::vector<std::string>{"[F9 box]", "Data upload was successful"}));
}

// After the outcome's box come the line error the port saw and the cause the line showed,
// against the line Setup has; then the question about the incomplete file.
TEST_F(UploadScreenTest, TheLineErrorAndTheCauseFollowTheOutcome) {
  Configuration().parityIndex = 1;      // none
  Configuration().wordLengthIndex = 2;  // 8 data bits
  // The header block as a register at 7 data bits and even parity sends it: bit 7 on the '2'.
  reg->SendAt(kHeaderAt,
              "0\xB2"
              "96\x05");
  reg->LineErrorsAt(kHeaderAt, LineFraming);
  user.answers = {'N'};
  PressKeyAt(kKeyAt, kKeyF10);
  UploadScreen(job);
  EXPECT_EQ(user.boxes,
            Expected({"Timeout receiving header block", "Serial framing error",
                      "The register uses 7 data bits, even parity (Setup: 8N1)", kDeleteQuestion}));
}

TEST_F(UploadScreenTest, AMissingDumpFileOrOneThatCannotBePositionedIsReported) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* message;
  };
  const Case cases[] = {
      {"missing", [](const std::string& file) { fs::remove(file); }, "Error opening "},
      {"a pipe, which cannot seek",
       [](const std::string& file) {
         fs::remove(file);
         ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
       },
       "Error reading "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user.boxes.clear();
    c.make(temporary);
    RegisterSends(1, true);
    PressKeyAt(clock.NowMs() + kKeyAt, kKeyF10);
    UploadScreen(job);
    EXPECT_EQ(user.boxes, std::vector<std::string>{c.message + ShortenText(name, 46)});
    EXPECT_EQ(reg->Heard(), "") << "no exchange";
    EXPECT_EQ(WindowStackSize(), 0u);
    EXPECT_FALSE(reg->IsOpen());
  }
}

TEST_F(UploadScreenTest, ARecordThatCannotBeWrittenIsNotAcknowledgedThenTheDeleteQuestion) {
  struct Case {
    host::KeyCode answer;
    long long fileSize;
  };
  for (const Case c : {Case{.answer = 'N', .fileSize = kHeaderOnly + kGroupBytes},
                       Case{.answer = 'Y', .fileSize = -1}}) {
    SCOPED_TRACE(static_cast<char>(c.answer));
    fs::remove(name);
    MakeTemporary();
    const std::string report = InChild([&] {
      // The file may not grow past 512 records; the write of the 513th fails with EFBIG.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlim_t limit = kHeaderOnly + kGroupBytes;
      const rlimit size{limit, limit};
      setrlimit(RLIMIT_FSIZE, &size);
      RegisterSends(600, true);
      user.answers = {c.answer};
      PressKeyAt(kKeyAt, kKeyF10);
      UploadScreen(job);
      return Joined(user.boxes) + " / size " + std::to_string(FileSize()) + " / acks " +
             std::to_string(Acks());
    });
    // The header's ACK and one for each of the 512 records written.
    EXPECT_EQ(report, Joined(Expected({kWriteError, kDeleteQuestion})) + " / size " +
                          std::to_string(c.fileSize) + " / acks 513");
    EXPECT_FALSE(fs::exists(temporary));
  }
}

}  // namespace
