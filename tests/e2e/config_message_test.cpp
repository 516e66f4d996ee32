// The configuration file beside the real program, on a real terminal: what each kind of file
// shows at start-up, the message box cell by cell, and the way on after a key.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/config_image.h"
#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/transfer_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

constexpr std::string_view kLoadError = "Error loading configuration from disk";
constexpr std::string_view kCorrupted = "Configuration file is corrupted";
constexpr std::string_view kPrompt = "Press any key to continue";
// The id of "nobody": a user without rights to anything of the test's.
constexpr int kOrdinaryUser = 65534;

enum class Beside { Nothing, File, Directory, UnreadableFile, Fifo };

struct ConfigCase {
  const char* name;
  Beside beside;
  std::string bytes;
  std::string_view message;  // empty: no message
};

// Where the message box puts a message: the box is W + 1 columns inside, W = 33 below 25
// characters and L + 8 otherwise, rounded up to even; the text is centred in it.
struct BoxColumns {
  int frameLeft, frameRight, text;
};
BoxColumns ColumnsFor(std::size_t length) {
  int width = length < 25 ? 33 : static_cast<int>(length) + 8;
  if (width % 2 != 0) ++width;
  const int left = (80 - width) / 2;
  return {left - 1, left + width + 1, left + (width - static_cast<int>(length) + 1) / 2};
}

std::string CorruptedConfiguration() {
  std::string image = SoundConfiguration();
  image[40] ^= 0x01;
  return image;
}

std::vector<ConfigCase> ConfigCases() {
  return {
      {"NoFile", Beside::Nothing, "", ""},
      {"SoundFile", Beside::File, SoundConfiguration(), ""},
      {"ShortFile", Beside::File, SoundConfiguration().substr(0, 149), kLoadError},
      {"OneByteChanged", Beside::File, CorruptedConfiguration(), kCorrupted},
      {"Directory", Beside::Directory, "", kLoadError},
      {"UnreadableFile", Beside::UnreadableFile, SoundConfiguration(), kLoadError},
      // Nothing ever writes into it: opening it must not wait for a writer.
      {"Fifo", Beside::Fifo, "", kLoadError},
  };
}

void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

class ConfigurationAtStartUp : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigurationAtStartUp, ShowsItsMessageOverTheMainScreenAndGoesOnAfterAKey) {
  const ConfigCase& c = GetParam();
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  if (c.beside == Beside::File || c.beside == Beside::UnreadableFile) {
    ASSERT_TRUE(program.WriteFile("KAVELLA.CFG", c.bytes));
  }
  LaunchOptions options = ProgramIn(program);
  if (c.beside == Beside::UnreadableFile) {
    ASSERT_EQ(chmod((program.Directory() + "KAVELLA.CFG").c_str(), 0), 0);
    // Root reads a file without read permission, so as root the program runs as an ordinary
    // user, who may enter its directory but not read the file.
    if (geteuid() == 0) {
      ASSERT_EQ(chmod(program.Directory().c_str(), 0755), 0);
      options.runAsUser = kOrdinaryUser;
    }
  }
  if (c.beside == Beside::Fifo) {
    ASSERT_EQ(mkfifo((program.Directory() + "KAVELLA.CFG").c_str(), 0644), 0);
  }
  if (c.beside == Beside::Directory) {
    ASSERT_TRUE(program.MakeDirectory("KAVELLA.CFG"));
  }

  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kMainMenuHint)) << terminal.ScreenDump();

  if (!c.message.empty()) {
    const BoxColumns columns = ColumnsFor(c.message.size());
    EXPECT_TRUE(terminal.WaitUntil([&] {
      return terminal.Find(c.message) == std::make_pair(11, columns.text) &&
             terminal.Find(kPrompt) == std::make_pair(14, 28) &&
             terminal.Text(columns.frameLeft, 9, 1) == "█" &&
             terminal.Text(columns.frameRight, 15, 1) == "█";
    })) << terminal.ScreenDump();
    terminal.Type(" ");
    // The main menu's desktop is back where the box stood, frame to frame.
    EXPECT_TRUE(terminal.WaitUntil([&] {
      for (int row = 9; row <= 15; ++row) {
        const int width = columns.frameRight - columns.frameLeft + 1;
        std::string desktop;
        for (int i = 0; i < width; ++i) desktop += "░";
        if (terminal.Text(columns.frameLeft, row, width) != desktop) return false;
      }
      return true;
    })) << terminal.ScreenDump();
  }
  // The main menu has the keys now: with a box still open, Esc would only close the box.
  EXPECT_FALSE(terminal.ScreenContains(kPrompt)) << terminal.ScreenDump();
  EXPECT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
  const ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(0)) << status;
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigurationAtStartUp, testing::ValuesIn(ConfigCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// A configuration whose filename length byte covers a NUL, with a right check byte: the dialog
// shows KAVELLA and F10 takes KAVELLA.DMP, the file it names, not KAVELLA: it asks before it
// replaces the one there. No register is there, so the upload stops at the port, and the old
// file stays as it was.
TEST(ConfigurationWithANul, TheFileMadeIsTheOneTheScreenNames) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  ASSERT_TRUE(program.MakeDirectory("dumps"));
  std::string image = SoundConfiguration();
  image.replace(113, 9, std::string("\x08KAVELLA\0", 9));
  ASSERT_TRUE(program.WriteFile("KAVELLA.CFG", Resealed(image)));
  const std::string old = "an upload before";
  ASSERT_TRUE(program.WriteFile("dumps/KAVELLA.DMP", old));
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory() + "dumps";
  options.environment["KAVELLA_COM1"] = program.Directory() + "no-register";
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kMainMenuHint)) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains(kCorrupted)) << terminal.ScreenDump();
  terminal.Type("u");
  ASSERT_TRUE(terminal.WaitForText("KAVELLA .DMP")) << terminal.ScreenDump();
  terminal.Type(key::kF10);
  ASSERT_TRUE(terminal.WaitForText("KAVELLA.DMP exists already, overwrite?"))
      << terminal.ScreenDump();
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitForText("has not been detected")) << terminal.ScreenDump();
  terminal.Type(" ");
  // The next box names the missing device.
  ASSERT_TRUE(terminal.WaitForText("does not exist")) << terminal.ScreenDump();
  terminal.Type(" ");
  // Then the devices that are there.
  const std::string_view list = DeviceListShown(terminal);
  ASSERT_FALSE(list.empty()) << terminal.ScreenDump();
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitUntil([&] { return UploadDialogBack(terminal); }))
      << terminal.ScreenDump();
  ASSERT_TRUE(QuitAfterTransfer(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));

  EXPECT_EQ(FileBytes(program.Directory() + "dumps/KAVELLA.DMP"), old);
  EXPECT_FALSE(FileBytes(program.Directory() + "dumps/.KAVELLA.DMP.part")) << "a leftover";
  EXPECT_FALSE(FileBytes(program.Directory() + "dumps/KAVELLA")) << "KAVELLA was made";
  EXPECT_FALSE(FileBytes(program.Directory() + "dumps/.KAVELLA.part")) << "KAVELLA was begun";
}

// The box of a 31-character message, every cell: W = 40 and Left = 20 put the frame on columns
// 19 and 61, rows 9 and 15, the text at column 25, the prompt at 28 and the shadow on columns
// 62 and 63 and row 16 (from column 21), over the desktop that it leaves unchanged.
TEST(MessageBoxOnTheTerminal, CoversTheDesktopCellByCellAndRestoresIt) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  ASSERT_TRUE(program.WriteFile("KAVELLA.CFG", CorruptedConfiguration()));
  VtermHarness terminal(ProgramIn(program));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kCorrupted)) << terminal.ScreenDump();

  const std::map<char, std::uint8_t> legend = {{'D', 0x71}, {'W', 0x4F}, {'T', 0x4E}, {'S', 0x07}};
  const std::vector<std::string> box = {
      "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",  // 8
      "░█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█░░░",  // 9
      "░█                                         █░░░",  // 10
      "░█     Configuration file is corrupted     █░░░",  // 11
      "░█                                         █░░░",  // 12
      "░█─────────────────────────────────────────█░░░",  // 13
      "░█        Press any key to continue        █░░░",  // 14
      "░█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█░░░",  // 15
      "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",  // 16
      "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",  // 17
  };
  const std::vector<std::string> attributes = {
      "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD",  // 8
      "DWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWDDD",  // 9
      "DWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWSSD",  // 10
      "DWWWWWWTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTWWWWWWSSD",  // 11
      "DWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWSSD",  // 12
      "DWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWSSD",  // 13
      "DWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWSSD",  // 14
      "DWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWSSD",  // 15
      "DDDSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSD",  // 16
      "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD",  // 17
  };
  EXPECT_EQ(WaitForRegion(terminal, 18, 8, box, attributes, legend), "") << terminal.ScreenDump();
  EXPECT_FALSE(terminal.CursorVisible());

  terminal.Type(key::kEnter);
  const std::vector<std::string> desktop(10, std::string(box[0]));
  const std::vector<std::string> plain(10, std::string(47, 'D'));
  EXPECT_EQ(WaitForRegion(terminal, 18, 8, desktop, plain, legend), "") << terminal.ScreenDump();
  EXPECT_TRUE(QuitFromMainMenu(terminal));
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
}

}  // namespace
}  // namespace e2e
