// Where the real program keeps its configuration: beside a copy of it, or, for a copy in a
// directory it cannot write (an installed program), in $XDG_CONFIG_HOME/kavella/. The
// directory is made unwritable for real: read-only permissions, or for root (who writes
// through permissions) the immutable attribute of the file system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/config_image.h"
#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/setup_session.h"
#include "tests/support/shell_process.h"
#include "tests/support/vterm_harness.h"
#include "text/text.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSaveError = "Error saving configuration to disk";

// A temporary directory that goes with the object.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kavella-xdg-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Makes a directory one that this user cannot write while the object lives: mode 0555, and for
// root the immutable attribute (which root cannot write through either). Ready only when the
// system then really refuses a write.
class UnwritableDirectory {
 public:
  explicit UnwritableDirectory(const std::string& directory) : directory_(directory) {
    if (geteuid() == 0) {
      immutable_ = SetImmutable(true);
    } else {
      chmod(directory_.c_str(), 0555);
    }
    ready_ = access(directory_.c_str(), W_OK) != 0;
  }
  ~UnwritableDirectory() {
    if (immutable_) SetImmutable(false);
    chmod(directory_.c_str(), 0700);
  }
  UnwritableDirectory(const UnwritableDirectory&) = delete;
  UnwritableDirectory& operator=(const UnwritableDirectory&) = delete;
  bool Ready() const { return ready_; }

 private:
  bool SetImmutable(bool on) const {
    const int fd = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
  }

  std::string directory_;
  bool immutable_ = false;
  bool ready_ = false;
};

std::string ReadWhole(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The serial port that a saved file holds, or -1 when it is not a sound 150-byte image (the
// Setup dialog fills in the dump path, so the rest differs from the images above).
int SavedPort(const std::string& name) {
  const std::string image = ReadWhole(name);
  unsigned sum = 0;
  for (const char byte : image) sum += static_cast<unsigned char>(byte);
  return image.size() == 150 && sum % 256 == 0 ? image[144] : -1;
}

bool WriteWhole(const std::string& name, const std::string& bytes) {
  std::error_code error;
  fs::create_directories(fs::path(name).parent_path(), error);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// What the message box says after a save into that directory (with its trailing "/").
std::string SavedMessage(const std::string& directory) {
  return "Configuration saved to " + ShortenText(directory, 26) + "KAVELLA.CFG";
}

LaunchOptions WithConfigHome(const ProgramCopy& program, const std::string& xdgConfigHome) {
  LaunchOptions options = ProgramIn(program);
  options.environment["XDG_CONFIG_HOME"] = xdgConfigHome;
  return options;
}

// In the open Setup dialog: selects the port (1-4), F10, Yes; true when `message` then shows.
bool SaveWithPort(VtermHarness& terminal, char port, std::string_view message) {
  terminal.Type(std::string("\t\t\t\t") + port);
  if (!MarkedOnRow(terminal, kCom1Row + (port - '1'))) return false;
  terminal.Type(key::kF10);
  if (!terminal.WaitForText(kSaveQuestion)) return false;
  terminal.Type("y");
  return terminal.WaitForText(message);
}

// An environment variable set for the test's own children while the object lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The line of the copy's --help that names the configuration file in use.
std::string HelpLine(const ProgramCopy& program) {
  ShellProcess help;
  if (!help.Start(program.Path(), {"--help"}, program.Directory(), ErrorStream::Pipe)) return {};
  if (help.Finish() != 0) return {};
  const std::string& text = help.Output();
  const std::size_t lead = text.find("In use:\n");
  if (lead == std::string::npos) return {};
  const std::size_t start = lead + 8;
  return text.substr(start, text.find('\n', start) - start);
}

// After the save's message: a key closes it, Esc and Yes end the program.
bool CloseAndQuit(VtermHarness& terminal) {
  terminal.Type(" ");
  return QuitFromSetupItem(terminal);
}

TEST(ConfigurationHome, AnInstalledCopySavesInTheUsersFolderAndReadsItBack) {
  ProgramCopy program;
  TemporaryDirectory xdg;
  ASSERT_TRUE(program.Ready());
  ASSERT_FALSE(xdg.Path().empty());
  UnwritableDirectory installed(program.Directory());
  if (!installed.Ready()) GTEST_SKIP() << "no way to make a directory this user cannot write";
  // Neither the folder nor its parent is there before the first save.
  const std::string base = xdg.Path() + "/config";
  const std::string folder = base + "/kavella/";
  {
    VtermHarness terminal(WithConfigHome(program, base));
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();
    ASSERT_TRUE(OpenSetup(terminal)) << terminal.ScreenDump();
    EXPECT_TRUE(MarkedOnRow(terminal, kCom1Row)) << terminal.ScreenDump();
    ASSERT_TRUE(SaveWithPort(terminal, '4', SavedMessage(folder))) << terminal.ScreenDump();
    EXPECT_TRUE(CloseAndQuit(terminal)) << terminal.ScreenDump();
  }
  EXPECT_EQ(SavedPort(folder + "KAVELLA.CFG"), 4);
  EXPECT_FALSE(fs::exists(program.Directory() + "KAVELLA.CFG"));

  VtermHarness again(WithConfigHome(program, base));
  ASSERT_TRUE(again.Started()) << again.StartError();
  ASSERT_TRUE(OpenSetup(again)) << again.ScreenDump();
  EXPECT_TRUE(MarkedOnRow(again, kCom1Row + 3)) << again.ScreenDump();
  again.Type(key::kEsc);
  ASSERT_TRUE(again.WaitForText(kSetupHint)) << again.ScreenDump();
  again.Type(key::kEsc);
  ASSERT_TRUE(again.WaitForText(kQuitMenuAbout)) << again.ScreenDump();
  again.Type("y");
  EXPECT_TRUE(again.WaitForExit().ExitedWith(0));
}

TEST(ConfigurationHome, AWritableCopyKeepsItsFileBesideItAndLeavesTheFolderAlone) {
  ProgramCopy program;
  TemporaryDirectory xdg;
  ASSERT_TRUE(program.Ready());
  ASSERT_FALSE(xdg.Path().empty());
  const std::string inFolder = xdg.Path() + "/kavella/KAVELLA.CFG";
  ASSERT_TRUE(WriteWhole(inFolder, SoundConfiguration(3)));

  VtermHarness terminal(WithConfigHome(program, xdg.Path()));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(OpenSetup(terminal)) << terminal.ScreenDump();
  // Nothing beside the copy: the built-in COM1, not the folder's COM3.
  EXPECT_TRUE(MarkedOnRow(terminal, kCom1Row)) << terminal.ScreenDump();
  ASSERT_TRUE(SaveWithPort(terminal, '2', SavedMessage(program.Directory())))
      << terminal.ScreenDump();
  EXPECT_TRUE(CloseAndQuit(terminal)) << terminal.ScreenDump();

  EXPECT_EQ(SavedPort(program.Directory() + "KAVELLA.CFG"), 2);
  EXPECT_EQ(ReadWhole(inFolder), SoundConfiguration(3));
}

// The file beside the copy wins even where the copy cannot be written; its save then fails
// (the file is replaced by a rename in that directory) and says so, changing nothing.
TEST(ConfigurationHome, AFileBesideAnUnwritableCopyIsReadAndAFailedSaveChangesNothing) {
  ProgramCopy program;
  TemporaryDirectory xdg;
  ASSERT_TRUE(program.Ready());
  ASSERT_FALSE(xdg.Path().empty());
  const std::string beside = program.Directory() + "KAVELLA.CFG";
  const std::string inFolder = xdg.Path() + "/kavella/KAVELLA.CFG";
  ASSERT_TRUE(WriteWhole(beside, SoundConfiguration(2)));
  ASSERT_TRUE(WriteWhole(inFolder, SoundConfiguration(3)));
  UnwritableDirectory installed(program.Directory());
  if (!installed.Ready()) GTEST_SKIP() << "no way to make a directory this user cannot write";

  VtermHarness terminal(WithConfigHome(program, xdg.Path()));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(OpenSetup(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(MarkedOnRow(terminal, kCom1Row + 1)) << terminal.ScreenDump();
  ASSERT_TRUE(SaveWithPort(terminal, '4', kSaveError)) << terminal.ScreenDump();
  EXPECT_TRUE(CloseAndQuit(terminal)) << terminal.ScreenDump();

  EXPECT_EQ(ReadWhole(beside), SoundConfiguration(2));
  EXPECT_EQ(ReadWhole(inFolder), SoundConfiguration(3));
}

// A copy in a bin directory that it could write (cmake --install --prefix ~/.local) is an
// installed program too: its saves go to the user's folder, and --help names the file in use.
TEST(ConfigurationHome, ACopyInABinDirectorySavesInTheUsersFolderAndHelpNamesIt) {
  ProgramCopy program(KAVELLA_BUILD_DIR "/kavella", "bin");
  TemporaryDirectory xdg;
  ASSERT_TRUE(program.Ready());
  ASSERT_FALSE(xdg.Path().empty());
  const std::string inFolder = xdg.Path() + "/kavella/KAVELLA.CFG";
  ScopedVariable home("XDG_CONFIG_HOME", xdg.Path());
  EXPECT_EQ(HelpLine(program), "  " + inFolder + " (none yet)");
  {
    VtermHarness terminal(WithConfigHome(program, xdg.Path()));
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();
    ASSERT_TRUE(OpenSetup(terminal)) << terminal.ScreenDump();
    ASSERT_TRUE(SaveWithPort(terminal, '3', SavedMessage(xdg.Path() + "/kavella/")))
        << terminal.ScreenDump();
    EXPECT_TRUE(CloseAndQuit(terminal)) << terminal.ScreenDump();
  }
  EXPECT_EQ(SavedPort(inFolder), 3);
  EXPECT_FALSE(fs::exists(program.Directory() + "KAVELLA.CFG"));
  EXPECT_EQ(HelpLine(program), "  " + inFolder);

  // A file beside the copy still comes first.
  ASSERT_TRUE(WriteWhole(program.Directory() + "KAVELLA.CFG", SoundConfiguration(2)));
  EXPECT_EQ(HelpLine(program), "  " + program.Directory() + "KAVELLA.CFG");
}

// A KAVELLA.CFG that is a link (to a file shared by several copies, say) stays a link: the save
// replaces the file it points at.
TEST(ConfigurationHome, AFileThatIsALinkIsSavedThroughIt) {
  ProgramCopy program;
  TemporaryDirectory shared;
  ASSERT_TRUE(program.Ready());
  ASSERT_FALSE(shared.Path().empty());
  const std::string target = shared.Path() + "/kavella.cfg";
  const std::string link = program.Directory() + "KAVELLA.CFG";
  ASSERT_TRUE(WriteWhole(target, SoundConfiguration(2)));
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

  VtermHarness terminal(ProgramIn(program));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(OpenSetup(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(MarkedOnRow(terminal, kCom1Row + 1)) << terminal.ScreenDump();
  ASSERT_TRUE(SaveWithPort(terminal, '4', SavedMessage(program.Directory())))
      << terminal.ScreenDump();
  EXPECT_TRUE(CloseAndQuit(terminal)) << terminal.ScreenDump();

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(SavedPort(target), 4);
  EXPECT_EQ(std::distance(fs::directory_iterator(shared.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace e2e
