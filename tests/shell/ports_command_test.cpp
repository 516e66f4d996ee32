// The serial ports as the shell shows them: "kavella ports" and its table, and the messages of
// a port that cannot be had, which name the port and the device in use, whole, with advice that
// fits who named the device. The program runs as a process; a pseudo-terminal that the test
// holds in exclusive mode stands for another program's port.
#include "shell/ports_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_copy.h"
#include "tests/support/shell_process.h"

namespace {

using Kind = host::DeviceHold::Kind;

TEST(PortsTableTest, ALineForEachDeviceInColumns) {
  const std::vector<host::SerialDeviceFacts> devices = {
      {.path = "/dev/ttyUSB0",
       .stableNames = {"usb-FTDI_FT232R-if00-port0", "usb-FTDI_FT232R-if01-port0"},
       .driver = "ftdi_sio",
       .hold = {.kind = Kind::LockFile, .pid = 4711},
       .mayOpen = true,
       .ports = {1, 3}},
      {.path = "/dev/ttyS0", .driver = "serial8250", .hold = {.kind = Kind::ExclusiveMode}},
      {.path = "/dev/ttyACM0", .hold = {.kind = Kind::AdvisoryLock}, .mayOpen = true},
      {.path = "/dev/ttyS1", .hold = {.kind = Kind::NotKnown}, .ports = {2}},
      {.path = "/dev/pts/4", .hold = {.kind = Kind::LockFile, .pid = -1}, .mayOpen = true},
      {.path = "/dev/pts/5", .mayOpen = true, .ports = {4}},
  };
  EXPECT_EQ(PortsTable(devices),
            "DEVICE        PORT       DRIVER      HELD       ACCESS  BY-ID\n"
            "/dev/ttyUSB0  COM1,COM3  ftdi_sio    lock:4711  yes     "
            "usb-FTDI_FT232R-if00-port0,usb-FTDI_FT232R-if01-port0\n"
            "/dev/ttyS0    -          serial8250  exclusive  no      -\n"
            "/dev/ttyACM0  -          -           flock      yes     -\n"
            "/dev/ttyS1    COM2       -           ?          no      -\n"
            "/dev/pts/4    -          -           lock:?     yes     -\n"
            "/dev/pts/5    COM4       -           no         yes     -\n");
}

class ShellPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.Ready());
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
    // Another program's port: open, in exclusive mode.
    held_ = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held_, 0);
    ASSERT_EQ(ioctl(held_, TIOCEXCL), 0);
  }
  void TearDown() override {
    for (const char* name : {"KAVELLA_COM1", "KAVELLA_COM2"}) unsetenv(name);
    if (held_ >= 0) close(held_);
    if (master_ >= 0) close(master_);
  }

  // Runs the program's command to its end; its exit status.
  int Run(const std::vector<std::string>& arguments) {
    e2e::ShellProcess process;
    if (!process.Start(program_.Path(), arguments, program_.Directory(), e2e::ErrorStream::Pipe)) {
      return -1;
    }
    const int status = process.Finish();
    output_ = process.Output();
    return status;
  }

  bool StillExclusive() const {
    int exclusive = 0;
    return ioctl(held_, TIOCGEXCL, &exclusive) == 0 && exclusive == 1;
  }

  e2e::ProgramCopy program_;
  int master_ = -1;
  int held_ = -1;
  std::string slave_;
  std::string output_;
};

TEST_F(ShellPortsTest, PortsListsTheDeviceOfAPortAndAnotherProgramsHold) {
  setenv("KAVELLA_COM1", slave_.c_str(), 1);
  ASSERT_EQ(Run({"ports"}), 0) << output_;
  EXPECT_TRUE(output_.starts_with("DEVICE ")) << output_;
  const std::size_t line = output_.find("\n" + slave_ + " ");
  ASSERT_NE(line, std::string::npos) << output_;
  const std::string row = output_.substr(line + 1, output_.find('\n', line + 1) - line - 1);
  std::vector<std::string> words;
  for (std::size_t at = 0; at < row.size();) {
    const std::size_t end = std::min(row.find(' ', at), row.size());
    if (end > at) words.push_back(row.substr(at, end - at));
    at = end + 1;
  }
  const std::string mayOpen = access(slave_.c_str(), R_OK | W_OK) == 0 ? "yes" : "no";
  EXPECT_EQ(words, (std::vector<std::string>{slave_, "COM1", "-", "exclusive", mayOpen, "-"}));
  EXPECT_TRUE(StillExclusive());

  EXPECT_EQ(Run({"ports", "--all"}), 2);
  EXPECT_EQ(output_, "kavella: ports takes no arguments; kavella --help lists the commands\n");
}

// What the shell says of a port it cannot have: the port in use, and then the device, whole
// however long, with the cause and the advice for whoever named it.
TEST_F(ShellPortsTest, APortThatCannotBeHadIsNamedWithItsDeviceAndTheCause) {
  const std::string file = program_.Directory() + "plain.txt";
  ASSERT_TRUE(program_.WriteFile("plain.txt", "no terminal"));
  const std::string longPath = "/nonexistent/serial/by-id/" + std::string(90, 'x') + "-port0";
  struct Row {
    const char* what;
    std::vector<std::string> arguments = {};
    std::optional<std::string> com1 = {};
    std::optional<std::string> com2 = {};
    std::string told;
  };
  const Row rows[] = {
      {.what = "--port COM2",
       .arguments = {"--port", "COM2"},
       .com2 = "/nonexistent/ttyUSB9",
       .told = "kavella: Error in Setup, port COM2 has not been detected\n"
               "kavella: /nonexistent/ttyUSB9 does not exist; check KAVELLA_COM2 or use --port\n"},
      {.what = "the variable set",
       .com1 = "/nonexistent/ttyUSB9",
       .told = "kavella: Error in Setup, port COM1 has not been detected\n"
               "kavella: /nonexistent/ttyUSB9 does not exist; check KAVELLA_COM1 or use --port\n"},
      {.what = "a folder",
       .arguments = {"--port", program_.Directory()},
       .told = "kavella: Error in Setup, port COM1 has not been detected\nkavella: " +
               program_.Directory() +
               " is a folder, not a serial device; check the device given to --port\n"},
      {.what = "a file",
       .arguments = {"--port=" + file},
       .told = "kavella: Error in Setup, port COM1 has not been detected\nkavella: " + file +
               " is not a terminal, so no serial port; check the device given to --port\n"},
      {.what = "a long name",
       .arguments = {"--port", longPath},
       .told = "kavella: Error in Setup, port COM1 has not been detected\nkavella: " + longPath +
               " does not exist; check the device given to --port\n"},
      {.what = "another program's port",
       .com1 = slave_,
       // Another user's open fails at once; root's only once the mode has been read back.
       .told = std::string(geteuid() == 0 ? "kavella: Error initialising port COM1\n"
                                          : "kavella: Error in Setup, port COM1 has not been "
                                            "detected\n") +
               "kavella: " + slave_ + " is in use by another program\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& [name, value] :
         {std::pair{"KAVELLA_COM1", row.com1}, {"KAVELLA_COM2", row.com2}}) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    std::vector<std::string> arguments = {"upload", "--wait", "0"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    arguments.push_back("shop.DMP");
    EXPECT_EQ(Run(arguments), 4) << output_;
    // The devices there are follow a device that is none; they are the machine's.
    EXPECT_TRUE(output_.starts_with(row.told)) << output_;
    EXPECT_TRUE(StillExclusive());
  }
}

}  // namespace
