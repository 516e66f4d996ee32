/*
 * Tests loading, saving and locating the configuration file, a raw image of one ConfigRecord: 150
 * bytes closed by a check byte. Helper functions build such images from a record. The fixture
 * gives a test its own program directory, writes or reads the file there, and judges the outcome
 * by the global Configuration() and by the message box left on the screen. A second fixture, built
 * on the first, adds the user's configuration folder by changing environment variables.
 * Configuration() is shared state, so the tests that load in a loop reset it to the defaults
 * before each load.
 */
#include "config/config_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "host/config_home.h"
#include "host/files.h"
#include "screen/colour_scheme.h"
#include "screen/message_box.h"
#include "tests/support/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

// The bytes of a file that must load without complaint. Port 3 and baud index 4 differ from the
// defaults, both 1, so a load that leaves the defaults in place cannot pass for one that took this
// image.
std::vector<std::uint8_t> SoundImage() {
  ConfigRecord record = DefaultConfigRecord();
  record.dumpPath.Set("/srv/dumps");
  record.serialPort = 3;
  record.baudRateIndex = 4;
  // Set last, because the check byte depends on the fields before it; a later change to any field
  // needs it computed anew.
  record.checkByte = RecordCheckByte(record);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(bytes, bytes + kConfigRecordSize);
}

class ConfigFileTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Process id and test name together keep parallel runs apart. The directory is emptied first
    // in case an earlier process with the same id left files in it.
    directory_ = fs::temp_directory_path() /
                 ("kavella-config-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    host::OverrideProgramDirectory(directory_.string());
  }
  void TearDown() override {
    fs::remove_all(directory_);
    ScreenTest::TearDown();
  }

  fs::path File() const { return directory_ / "KAVELLA.CFG"; }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the loader opens it. An existing file is truncated, which lets a loop write a shorter
  // image over a longer one.
  void WriteFile(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(File(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  // A file that cannot be opened gives an empty vector, so a missing file and an empty one look
  // the same here.
  std::vector<std::uint8_t> ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // The message of the box that was on the screen when the program last waited: the cells of
  // row 11 in the message attribute.
  std::string ShownMessage() const {
    // Row 11 counted from 1 is row index 10 in the cell array. With no message on the screen the
    // result is an empty string, which fails against an expected text.
    std::string message;
    for (int col = 0; col < host::kColumns; ++col) {
      const host::Cell cell = terminal.shown().cells[10 * host::kColumns + col];
      if (cell.attr == Scheme.MessageText) message += static_cast<char>(cell.ch);
    }
    return message;
  }
  // Compares the whole record byte for byte, check byte included. The image has to be exactly
  // kConfigRecordSize bytes long; a longer one never matches, so callers cut it first.
  bool ConfigurationIs(const std::vector<std::uint8_t>& image) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Configuration());
    return std::vector<std::uint8_t>(bytes, bytes + kConfigRecordSize) == image;
  }

  fs::path directory_;
};

// Unlike SoundImage, this keeps the check byte of the defaults, which is 0: the result is compared
// with the record in memory and is not written out as a file.
std::vector<std::uint8_t> DefaultImage() {
  ConfigRecord record = DefaultConfigRecord();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(bytes, bytes + kConfigRecordSize);
}

// Pins the byte offsets of the file format. A text is stored as a length byte followed by its
// characters: byte 113 holds 7 and bytes 114 to 120 hold KAVELLA. Moving or resizing a field of
// the record changes how existing files are read, and fails here.
TEST(DefaultConfigRecord, HoldsTheBuiltInDefaults) {
  const ConfigRecord record = DefaultConfigRecord();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  EXPECT_EQ(std::string(bytes, bytes + 31), std::string("\r\nKavella Configuration File\r\n\x1A"));
  EXPECT_EQ(bytes[31], 0x0A);
  EXPECT_EQ(bytes[32], 0x01);
  EXPECT_EQ(bytes[113], 7);
  EXPECT_EQ(std::string(bytes + 114, bytes + 121), "KAVELLA");
  EXPECT_EQ(bytes[121], 0);
  EXPECT_EQ(record.defaultEcrModel.Get(), "ER-");
  EXPECT_EQ(bytes[122], 3);
  // COM1, 9600, odd, 7 bits, 1 stop bit, no check byte yet.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes + 144, bytes + 150),
            (std::vector<std::uint8_t>{1, 1, 2, 1, 1, 0}));
}

// The separator is the forward slash, and the root is not spared: "/" comes back as an empty
// string.
TEST(StripTrailingBackslashes, RemovesEverySeparatorAtTheEnd) {
  EXPECT_EQ(StripTrailingBackslashes("/srv/dumps//"), "/srv/dumps");
  EXPECT_EQ(StripTrailingBackslashes("/"), "");
  EXPECT_EQ(StripTrailingBackslashes("dumps"), "dumps");
}

// A missing file is not an error. Zero shows means that no message box was put up.
TEST_F(ConfigFileTest, NoFileKeepsTheDefaultsSilently) {
  LoadConfiguration(MessageBox);
  EXPECT_EQ(terminal.shows(), 0);
  EXPECT_TRUE(ConfigurationIs(DefaultImage()));
}

// A file shorter than the record is a load error, while one of full length with a wrong sum is
// corrupted. Neighbouring rows expect different messages, so a message left over from the row
// before would not pass.
TEST_F(ConfigFileTest, DamagedFilesAreReportedAndTheDefaultsStay) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  std::vector<std::uint8_t> short_image = SoundImage();
  short_image.pop_back();
  std::vector<std::uint8_t> changed = SoundImage();
  // Offset 40 lies in the dump path, whose characters start at 34: the u of "dumps" becomes a t.
  // The sum shifts by one while the check byte stays, so the two no longer agree.
  changed[40] ^= 0x01;
  const std::vector<Case> cases = {
      {"149 bytes", short_image, "Error loading configuration from disk"},
      {"one byte changed", changed, "Configuration file is corrupted"},
      {"empty", {}, "Error loading configuration from disk"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    WriteFile(row.bytes);
    // Reset for each row, so that a record wrongly taken in one row does not make the later rows
    // fail as well.
    Configuration() = DefaultConfigRecord();
    LoadConfiguration(MessageBox);
    EXPECT_EQ(ShownMessage(), row.message);
    EXPECT_TRUE(ConfigurationIs(DefaultImage()));
  }
}

// The entry exists but cannot be read as a file, so it must not be treated like the silent case of
// no file at all.
TEST_F(ConfigFileTest, ADirectoryInPlaceOfTheFileIsALoadError) {
  fs::create_directory(File());
  LoadConfiguration(MessageBox);
  EXPECT_EQ(ShownMessage(), "Error loading configuration from disk");
  EXPECT_TRUE(ConfigurationIs(DefaultImage()));
}

TEST_F(ConfigFileTest, SoundFilesAreTakenUnchanged) {
  std::vector<std::uint8_t> longer = SoundImage();
  // Only the first 150 bytes count. The 50 bytes of 0xEE behind them must stay out of the sum:
  // they would add 11900, which is 124 modulo 256, and spoil the check.
  longer.resize(200, 0xEE);
  std::vector<std::uint8_t> foreign = SoundImage();
  // Another signature text and version, with the sum kept so that the check byte is right.
  foreign[5] = static_cast<std::uint8_t>(foreign[5] + 1);
  // One up at byte 5 and one down at byte 31, from 0x0A to 0x09, cancel out in the sum. That this
  // image loads shows that the check byte decides and the signature is not compared.
  foreign[31] = static_cast<std::uint8_t>(foreign[31] - 1);
  for (const auto& image : {longer, foreign}) {
    WriteFile(image);
    Configuration() = DefaultConfigRecord();
    LoadConfiguration(MessageBox);
    EXPECT_EQ(terminal.shows(), 0);
    EXPECT_TRUE(ConfigurationIs(std::vector<std::uint8_t>(image.begin(), image.begin() + 150)));
  }
}

// A length byte that covers a NUL, with a right check byte: the file is taken as it is, and
// each stored text ends at its first NUL, so that a name built from it is the one shown.
TEST_F(ConfigFileTest, StoredTextsEndAtTheirFirstNul) {
  struct Field {
    std::size_t offset;  // of the length byte
    std::string stored;  // the length byte, then the characters
  };
  // The explicit sizes are needed because a literal with a NUL inside would otherwise be cut
  // there. In the dump path the length byte 13 covers ten path characters, the NUL and "xy"; Get
  // must return just the ten. The serial number literal is split so that its digits are not read
  // as part of the hex escape.
  const Field fields[] = {
      {33, std::string("\x0D/srv/dumps\0xy", 14)},  // dump path
      {113, std::string("\x08KAVELLA\0", 9)},       // default dump filename
      {122, std::string("\x0A\0ER-3100", 9)},       // default ECR model: empty
      {133, std::string("\x0A"
                        "1234",
                        5)},  // serial number: zeros to the capacity
  };
  std::vector<std::uint8_t> image = SoundImage();  // its texts leave zeros behind them
  for (const Field& field : fields) {
    std::copy(field.stored.begin(), field.stored.end(),
              image.begin() + static_cast<long>(field.offset));
  }
  // The check byte has to be worked out after the copies, over the edited texts. With one that
  // does not fit, the load would stop at the corruption message.
  ConfigRecord sealed;
  std::memcpy(&sealed, image.data(), kConfigRecordSize);
  image[149] = RecordCheckByte(sealed);
  WriteFile(image);
  LoadConfiguration(MessageBox);
  EXPECT_EQ(terminal.shows(), 0);
  EXPECT_TRUE(ConfigurationIs(image)) << "the bytes are taken unchanged";
  EXPECT_EQ(Configuration().dumpPath.Get(), "/srv/dumps");
  EXPECT_EQ(Configuration().defaultDumpFilename.Get(), "KAVELLA");
  EXPECT_EQ(Configuration().defaultEcrModel.Get(), "");
  EXPECT_EQ(Configuration().defaultSerialNumber.Get(), "1234");
}

// The check byte brings the sum of all 150 bytes to 0 modulo 256. If the other 149 bytes sum to a
// value ending in 0x34, it has to be 0xCC.
TEST_F(ConfigFileTest, SavedFileSumsToZeroAndLoadsBack) {
  Configuration().serialPort = 2;
  Configuration().defaultSerialNumber.Set("12345");
  SaveConfiguration(MessageBox);
  // Only the fixed 23 characters are compared, since the path behind them depends on the temporary
  // directory.
  EXPECT_EQ(ShownMessage().substr(0, 23), "Configuration saved to ");
  const std::vector<std::uint8_t> saved = ReadFile();
  ASSERT_EQ(saved.size(), 150u);
  std::uint8_t sum = 0;
  for (std::uint8_t byte : saved) sum = static_cast<std::uint8_t>(sum + byte);
  EXPECT_EQ(sum, 0);
  // Back to the defaults, so that port 2 and the serial number can only come from the file.
  Configuration() = DefaultConfigRecord();
  LoadConfiguration(MessageBox);
  EXPECT_EQ(Configuration().serialPort, 2);
  EXPECT_EQ(Configuration().defaultSerialNumber.Get(), "12345");
  EXPECT_FALSE(fs::exists(File().string() + ".NEW"));
}

// A save that cannot write its replacement leaves the old file byte for byte as it was. The record
// in memory is not rolled back: it keeps port 4 while the file still holds port 3.
TEST_F(ConfigFileTest, AFailedSaveIsReportedAndKeepsThePreviousFile) {
  WriteFile(SoundImage());
  // The replacement cannot be written: its place beside the file is taken by a directory.
  fs::create_directory(File().string() + ".NEW");
  Configuration().serialPort = 4;
  SaveConfiguration(MessageBox);
  EXPECT_EQ(ShownMessage(), "Error saving configuration to disk");
  EXPECT_EQ(ReadFile(), SoundImage());
  EXPECT_EQ(Configuration().serialPort, 4);
}

// No file exists yet, so the result rests on the temporary directory being writable and not being
// called "bin".
TEST_F(ConfigFileTest, ConfigFileNameLiesBesideTheProgram) {
  EXPECT_EQ(ConfigFileName(), (directory_ / "KAVELLA.CFG").string());
}

// The two homes of the file: beside the program and the user's configuration folder. Each case
// has a program directory and an XDG_CONFIG_HOME of its own under the test's directory; HOME
// and XDG_CONFIG_HOME are put back afterwards.
class ConfigHomeTest : public ConfigFileTest {
 protected:
  void SetUp() override {
    ConfigFileTest::SetUp();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied at once, since a later setenv may invalidate the pointer from getenv.
      // An unset variable is kept as nullopt, distinct from an empty one, so that TearDown can
      // restore either state.
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    // The forced answer would otherwise carry over into the tests that follow in the same process.
    host::OverrideProgramDirectoryWritable(std::nullopt);
    ConfigFileTest::TearDown();
  }

  // No value removes the variable, while an empty string sets it to empty; the table of
  // environment cases needs both.
  static void SetVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Makes the parent directories too, with ordinary permissions, so a folder created here says
  // nothing about the permissions a save gives.
  static void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  static std::vector<std::uint8_t> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A sound image that names its port, so that a test can tell which file was read.
std::vector<std::uint8_t> ImageWithPort(std::uint8_t port) {
  ConfigRecord record = DefaultConfigRecord();
  record.serialPort = port;
  record.checkByte = RecordCheckByte(record);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(bytes, bytes + kConfigRecordSize);
}

// The rows fix the order of the rules. A file beside the program wins, even if that directory
// counts as read-only. Without one, a writable program directory is chosen unless it is called
// "bin"; otherwise the user's folder is the home, whether or not it exists yet. The home is chosen
// first and only that place is read: the third row loads the default port 1 although the folder
// holds a file with port 4.
TEST_F(ConfigHomeTest, TheFileIsReadAndSavedInTheHomeTheRulesChoose) {
  enum class Home { Program, Folder };
  struct Case {
    const char* name;
    bool fileBesideProgram;
    bool programDirectoryWritable;
    bool fileInFolder;
    std::uint8_t portLoaded;  // 3 from beside the program, 4 from the folder, 1 the default
    Home savedIn;
    // The directory's own name takes part in the choice, so the rows about "bin" replace this
    // neutral one.
    const char* programFolder = "build";
  };
  const std::vector<Case> cases = {
      {.name = "file beside a read-only program",
       .fileBesideProgram = true,
       .programDirectoryWritable = false,
       .fileInFolder = true,
       .portLoaded = 3,
       .savedIn = Home::Program},
      {.name = "file beside a writable program",
       .fileBesideProgram = true,
       .programDirectoryWritable = true,
       .fileInFolder = true,
       .portLoaded = 3,
       .savedIn = Home::Program},
      {.name = "nothing beside a writable program",
       .fileBesideProgram = false,
       .programDirectoryWritable = true,
       .fileInFolder = true,
       .portLoaded = 1,
       .savedIn = Home::Program},
      {.name = "installed program, file in the folder",
       .fileBesideProgram = false,
       .programDirectoryWritable = false,
       .fileInFolder = true,
       .portLoaded = 4,
       .savedIn = Home::Folder},
      {.name = "writable program in a bin directory",
       .fileBesideProgram = false,
       .programDirectoryWritable = true,
       .fileInFolder = true,
       .portLoaded = 4,
       .savedIn = Home::Folder,
       .programFolder = "bin"},
      {.name = "file beside a writable program in a bin directory",
       .fileBesideProgram = true,
       .programDirectoryWritable = true,
       .fileInFolder = true,
       .portLoaded = 3,
       .savedIn = Home::Program,
       .programFolder = "bin"},
      {.name = "installed program, no folder yet",
       .fileBesideProgram = false,
       .programDirectoryWritable = false,
       .fileInFolder = false,
       .portLoaded = 1,
       .savedIn = Home::Folder},
  };
  int number = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A numbered place for each row, so that no row finds the files of an earlier one.
    const fs::path place = directory_ / std::to_string(++number);
    const fs::path program = place / row.programFolder;
    // Two levels missing until the first save: "config" and its "kavella".
    const fs::path base = place / "config";
    const fs::path folder = base / "kavella";
    fs::create_directories(program);
    host::OverrideProgramDirectory(program.string());
    // Forces only the answer to the question of writability. The directory on disk still takes
    // files, which is why the read-only row can save beside the program.
    host::OverrideProgramDirectoryWritable(row.programDirectoryWritable);
    SetVariable("XDG_CONFIG_HOME", base.string());
    if (row.fileBesideProgram) Write(program / "KAVELLA.CFG", ImageWithPort(3));
    if (row.fileInFolder) Write(folder / "KAVELLA.CFG", ImageWithPort(4));
    const std::vector<std::uint8_t> folderBefore = Read(folder / "KAVELLA.CFG");

    Configuration() = DefaultConfigRecord();
    LoadConfiguration(MessageBox);
    EXPECT_EQ(Configuration().serialPort, row.portLoaded);

    // Port 2 comes from no other source here, so the file that holds it is the one just saved. The
    // rest of the record still equals the defaults, which is why ImageWithPort(2) matches it byte
    // for byte.
    Configuration().serialPort = 2;
    SaveConfiguration(MessageBox);
    const fs::path home = row.savedIn == Home::Program ? program : folder;
    const fs::path other = row.savedIn == Home::Program ? folder : program;
    // Only the directory part is shortened; the file name follows whole.
    EXPECT_EQ(ShownMessage(),
              "Configuration saved to " + ShortenText(home.string() + "/", 26) + "KAVELLA.CFG");
    EXPECT_EQ(Read(home / "KAVELLA.CFG"), ImageWithPort(2));
    // Each row that saves beside the program has a file in the folder, so this comparison shows
    // that the save left it alone.
    if (row.savedIn == Home::Program) {
      EXPECT_EQ(Read(other / "KAVELLA.CFG"), folderBefore);
    } else {
      EXPECT_FALSE(fs::exists(other / "KAVELLA.CFG"));
      // Where the row put a file into the folder, Write made the directories, and their
      // permissions tell nothing about the save.
      if (!row.fileInFolder) {
        // Made by the save, parent and all, for the user alone.
        for (const fs::path& made : {base, folder}) {
          EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        }
      }
    }
  }
}

// An empty or relative XDG_CONFIG_HOME counts as unset, and ".config" under HOME takes over. If
// HOME is missing or relative as well, the place beside the program is the last resort, even
// though it is not writable.
TEST_F(ConfigHomeTest, TheFolderComesFromTheEnvironment) {
  struct Case {
    const char* name;
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> home;
    std::string expected;  // "" for beside the program
  };
  const std::string h = (directory_ / "home").string();
  const std::string x = (directory_ / "xdg").string();
  const std::vector<Case> cases = {
      {.name = "XDG_CONFIG_HOME", .xdgConfigHome = x, .home = h, .expected = x + "/kavella/"},
      {.name = "trailing slashes",
       .xdgConfigHome = x + "//",
       .home = h,
       .expected = x + "/kavella/"},
      {.name = "unset",
       .xdgConfigHome = std::nullopt,
       .home = h,
       .expected = h + "/.config/kavella/"},
      {.name = "empty", .xdgConfigHome = "", .home = h, .expected = h + "/.config/kavella/"},
      {.name = "relative, ignored",
       .xdgConfigHome = "xdg",
       .home = h,
       .expected = h + "/.config/kavella/"},
      {.name = "no HOME", .xdgConfigHome = std::nullopt, .home = std::nullopt, .expected = ""},
      {.name = "relative HOME", .xdgConfigHome = "", .home = "home", .expected = ""},
      {.name = "XDG_CONFIG_HOME without HOME",
       .xdgConfigHome = x,
       .home = std::nullopt,
       .expected = x + "/kavella/"},
  };
  // With a writable program directory the file would belong there and the environment would have
  // no say.
  host::OverrideProgramDirectoryWritable(false);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SetVariable("XDG_CONFIG_HOME", row.xdgConfigHome);
    SetVariable("HOME", row.home);
    const std::string expected = row.expected.empty() ? directory_.string() + "/" : row.expected;
    EXPECT_EQ(ConfigFileName(), expected + "KAVELLA.CFG");
  }
}

TEST_F(ConfigHomeTest, AFailedSaveInTheFolderIsReportedAndKeepsThePreviousFile) {
  host::OverrideProgramDirectoryWritable(false);
  // The folder cannot be made: a file stands where its parent would be.
  Write(directory_ / "blocked", {});
  SetVariable("XDG_CONFIG_HOME", (directory_ / "blocked").string());
  SaveConfiguration(MessageBox);
  EXPECT_EQ(ShownMessage(), "Error saving configuration to disk");
  // There is no second choice on failure: a save meant for the folder must not leave a file beside
  // the program instead.
  EXPECT_FALSE(fs::exists(File()));

  // The replacement cannot be written beside the file the folder holds.
  const fs::path folder = directory_ / "config" / "kavella";
  SetVariable("XDG_CONFIG_HOME", (directory_ / "config").string());
  Write(folder / "KAVELLA.CFG", ImageWithPort(4));
  fs::create_directory(folder / "KAVELLA.CFG.NEW");
  Configuration().serialPort = 2;
  SaveConfiguration(MessageBox);
  EXPECT_EQ(ShownMessage(), "Error saving configuration to disk");
  EXPECT_EQ(Read(folder / "KAVELLA.CFG"), ImageWithPort(4));
  EXPECT_EQ(Configuration().serialPort, 2);
}

TEST_F(ConfigHomeTest, AnythingNamedKavellaCfgBesideTheProgramKeepsTheHomeThere) {
  // A damaged entry is reported where it lies instead of being passed over for the folder.
  host::OverrideProgramDirectoryWritable(false);
  SetVariable("XDG_CONFIG_HOME", (directory_ / "config").string());
  // A sound file with port 4 lies in the folder. Had it been loaded, the comparison with the
  // defaults, which have port 1, would fail.
  Write(directory_ / "config" / "kavella" / "KAVELLA.CFG", ImageWithPort(4));
  fs::create_directory(File());
  LoadConfiguration(MessageBox);
  EXPECT_EQ(ShownMessage(), "Error loading configuration from disk");
  EXPECT_TRUE(ConfigurationIs(DefaultImage()));
}

}  // namespace
