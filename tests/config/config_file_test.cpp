#include "config/config_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "host/files.h"
#include "screen/colour_scheme.h"
#include "tests/support/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> SoundImage() {
  ConfigRecord record = DefaultConfigRecord();
  record.dumpPath.Set("/srv/dumps");
  record.serialPort = 3;
  record.baudRateIndex = 4;
  record.checkByte = RecordCheckByte(record);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(bytes, bytes + kConfigRecordSize);
}

class ConfigFileTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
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
  void WriteFile(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(File(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  std::vector<std::uint8_t> ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // The message of the box that was on the screen when the program last waited: the cells of
  // row 11 in the message attribute.
  std::string ShownMessage() const {
    std::string message;
    for (int col = 0; col < host::kColumns; ++col) {
      const host::Cell cell = terminal.shown().cells[10 * host::kColumns + col];
      if (cell.attr == Scheme.MessageText) message += static_cast<char>(cell.ch);
    }
    return message;
  }
  bool ConfigurationIs(const std::vector<std::uint8_t>& image) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Configuration());
    return std::vector<std::uint8_t>(bytes, bytes + kConfigRecordSize) == image;
  }

  fs::path directory_;
};

std::vector<std::uint8_t> DefaultImage() {
  ConfigRecord record = DefaultConfigRecord();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(bytes, bytes + kConfigRecordSize);
}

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

TEST(StripTrailingBackslashes, RemovesEverySeparatorAtTheEnd) {
  EXPECT_EQ(StripTrailingBackslashes("/srv/dumps//"), "/srv/dumps");
  EXPECT_EQ(StripTrailingBackslashes("/"), "");
  EXPECT_EQ(StripTrailingBackslashes("dumps"), "dumps");
}

TEST_F(ConfigFileTest, NoFileKeepsTheDefaultsSilently) {
  LoadConfiguration();
  EXPECT_EQ(terminal.shows(), 0);
  EXPECT_TRUE(ConfigurationIs(DefaultImage()));
}

TEST_F(ConfigFileTest, DamagedFilesAreReportedAndTheDefaultsStay) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  std::vector<std::uint8_t> short_image = SoundImage();
  short_image.pop_back();
  std::vector<std::uint8_t> changed = SoundImage();
  changed[40] ^= 0x01;
  const std::vector<Case> cases = {
      {"149 bytes", short_image, "Error loading configuration from disk"},
      {"one byte changed", changed, "Configuration file is corrupted"},
      {"empty", {}, "Error loading configuration from disk"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    WriteFile(row.bytes);
    Configuration() = DefaultConfigRecord();
    LoadConfiguration();
    EXPECT_EQ(ShownMessage(), row.message);
    EXPECT_TRUE(ConfigurationIs(DefaultImage()));
  }
}

TEST_F(ConfigFileTest, ADirectoryInPlaceOfTheFileIsALoadError) {
  fs::create_directory(File());
  LoadConfiguration();
  EXPECT_EQ(ShownMessage(), "Error loading configuration from disk");
  EXPECT_TRUE(ConfigurationIs(DefaultImage()));
}

TEST_F(ConfigFileTest, SoundFilesAreTakenUnchanged) {
  std::vector<std::uint8_t> longer = SoundImage();
  longer.resize(200, 0xEE);
  std::vector<std::uint8_t> foreign = SoundImage();
  // Another signature text and version, with the sum kept so that the check byte is right.
  foreign[5] = static_cast<std::uint8_t>(foreign[5] + 1);
  foreign[31] = static_cast<std::uint8_t>(foreign[31] - 1);
  for (const auto& image : {longer, foreign}) {
    WriteFile(image);
    Configuration() = DefaultConfigRecord();
    LoadConfiguration();
    EXPECT_EQ(terminal.shows(), 0);
    EXPECT_TRUE(ConfigurationIs(std::vector<std::uint8_t>(image.begin(), image.begin() + 150)));
  }
}

TEST_F(ConfigFileTest, SavedFileSumsToZeroAndLoadsBack) {
  Configuration().serialPort = 2;
  Configuration().defaultSerialNumber.Set("12345");
  SaveConfiguration();
  EXPECT_EQ(ShownMessage().substr(0, 23), "Configuration saved to ");
  const std::vector<std::uint8_t> saved = ReadFile();
  ASSERT_EQ(saved.size(), 150u);
  std::uint8_t sum = 0;
  for (std::uint8_t byte : saved) sum = static_cast<std::uint8_t>(sum + byte);
  EXPECT_EQ(sum, 0);
  Configuration() = DefaultConfigRecord();
  LoadConfiguration();
  EXPECT_EQ(Configuration().serialPort, 2);
  EXPECT_EQ(Configuration().defaultSerialNumber.Get(), "12345");
  EXPECT_FALSE(fs::exists(File().string() + ".NEW"));
}

TEST_F(ConfigFileTest, AFailedSaveIsReportedAndKeepsThePreviousFile) {
  WriteFile(SoundImage());
  // The replacement cannot be written: its place beside the file is taken by a directory.
  fs::create_directory(File().string() + ".NEW");
  Configuration().serialPort = 4;
  SaveConfiguration();
  EXPECT_EQ(ShownMessage(), "Error saving configuration to disk");
  EXPECT_EQ(ReadFile(), SoundImage());
  EXPECT_EQ(Configuration().serialPort, 4);
}

TEST_F(ConfigFileTest, ConfigFileNameLiesBesideTheProgram) {
  EXPECT_EQ(ConfigFileName(), (directory_ / "KAVELLA.CFG").string());
}

}  // namespace
