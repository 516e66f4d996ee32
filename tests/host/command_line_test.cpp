// The command line: --port in each of its forms, and --trace, kept out of the tail that the
// "/S" options are read from, its mistakes named, and the device it names opened for whichever port
// is configured, in place of the port's variable.
#include "host/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/serial_device.h"

namespace {

// The pointers are taken after the program name is inserted, because the insertion can move the
// strings. They point into the by-value parameter, which lives until ReadCommandLine has returned.
host::CommandLine Read(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "kavella");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return host::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Sets the line for the whole process instead of returning it, so it stays in force until
// SetCommandLine is called again, as TearDown does with no arguments.
void Use(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "kavella");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  host::SetCommandLine(static_cast<int>(argv.size()), argv.data());
}

// A row names just the fields that differ from empty or 0. When problem is set, the other results
// are not compared.
struct Row {
  std::vector<std::string> arguments;
  const char* tail = "";
  const char* port = "";
  int comPort = 0;
  const char* trace = "";
  const char* problem = "";
};

TEST(ReadCommandLine, TakesPortInItsFormsAndNamesItsMistakes) {
  ::setenv("KAVELLA_COM3", "/dev/ttyUSB5", 1);
  ::unsetenv("KAVELLA_COM2");
  const char* const kNeedsDevice = "--port needs a device, as in --port /dev/ttyUSB0";
  const char* const kTwice = "--port is given more than once";
  // The tail holds the remaining arguments, each with a space before it. COM12 and COM0 are
  // refused as port numbers out of range, while COM1X is taken as a device name. A word starting
  // with -- after --port counts as a missing device, but -x.trace after the equals sign is a file
  // name. Com3 gets its device from the variable set above, and com2, with its variable removed,
  // gets /dev/ttyS1.
  const Row rows[] = {
      {.arguments = {"/s", "/B"}, .tail = " /s /B"},
      {.arguments = {"--port", "/dev/ttyUSB0", "/S"}, .tail = " /S", .port = "/dev/ttyUSB0"},
      // A path's own letters are never read as options.
      {.arguments = {"--port=/dev/Serial/by-id/usb-S1-Bc"}, .port = "/dev/Serial/by-id/usb-S1-Bc"},
      {.arguments = {"/c", "--port", "/dev/S/B/C"}, .tail = " /c", .port = "/dev/S/B/C"},
      // COM1 to COM4 in any case: the device the port stands for.
      {.arguments = {"--port", "com2"}, .port = "/dev/ttyS1", .comPort = 2},
      {.arguments = {"--port=Com3"}, .port = "/dev/ttyUSB5", .comPort = 3},
      {.arguments = {"--port", "COM12"}, .problem = "--port COM12: the ports are COM1 to COM4"},
      {.arguments = {"--port", "COM0"}, .problem = "--port COM0: the ports are COM1 to COM4"},
      {.arguments = {"--port", "COM1X"}, .port = "COM1X"},
      {.arguments = {"--port"}, .problem = kNeedsDevice},
      {.arguments = {"/S", "--port="}, .problem = kNeedsDevice},
      {.arguments = {"--port", ""}, .problem = kNeedsDevice},
      {.arguments = {"--port", "--help"}, .problem = kNeedsDevice},
      {.arguments = {"--port", "/dev/ttyUSB0", "--port", "/dev/ttyUSB0"}, .problem = kTwice},
      {.arguments = {"--port=/dev/ttyUSB0", "--port", "/dev/ttyACM0"}, .problem = kTwice},
      // Only the option itself.
      {.arguments = {"--portable", "/dev/ttyUSB0"}, .tail = " --portable /dev/ttyUSB0"},
      // The wire trace's file beside the device, both out of the tail.
      {.arguments = {"--trace", "/tmp/S/b.trace", "/C", "--port=/dev/ttyUSB0"},
       .tail = " /C",
       .port = "/dev/ttyUSB0",
       .trace = "/tmp/S/b.trace"},
      {.arguments = {"--trace=-x.trace"}, .trace = "-x.trace"},
      {.arguments = {"/S", "--trace"}, .problem = "--trace needs the name of a file"},
      {.arguments = {"--trace=a", "--trace", "b"}, .problem = "--trace is given more than once"},
  };
  for (const Row& row : rows) {
    // Brackets let an empty argument show in the trace, as in [--port] [].
    std::string words;
    for (const std::string& argument : row.arguments) words += " [" + argument + "]";
    SCOPED_TRACE(words);
    const host::CommandLine line = Read(row.arguments);
    EXPECT_EQ(line.problem, row.problem);
    if (line.problem.empty()) {
      EXPECT_EQ(line.tail, row.tail);
      EXPECT_EQ(line.portDevice, row.port);
      EXPECT_EQ(line.comPort, row.comPort);
      EXPECT_EQ(line.traceFile, row.trace);
    }
  }
  ::unsetenv("KAVELLA_COM3");
}

TEST(ReadCommandLine, AtLongestAHundredAndTwentySevenCharactersOfTheOtherArguments) {
  const std::string device = "/dev/" + std::string(200, 'd');
  const host::CommandLine line = Read({"--port", device, std::string(130, 'x'), "/S"});
  EXPECT_EQ(line.portDevice, device);
  // The 127 characters are one space and 126 of the 130 x's, so /S is lost completely. The 205
  // characters of the device do not count towards the limit and are not cut.
  EXPECT_EQ(line.tail, " " + std::string(126, 'x'));
}

// The register's end of a cable: the master side of a pseudo-terminal.
class PortOverrideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test. The
    // slave side can be opened only after grantpt and unlockpt.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
    ::setenv("KAVELLA_COM1", "/nonexistent/ttyUSB9", 1);
  }
  void TearDown() override {
    // The command line and the variables belong to the process, so both are cleared for the tests
    // that follow. TearDown also runs when SetUp fails, and master_ is still -1 if nothing was
    // opened.
    host::SetCommandLine(0, nullptr);
    for (const char* name : {"KAVELLA_COM1", "KAVELLA_COM2"}) ::unsetenv(name);
    if (master_ >= 0) close(master_);
  }

  int master_ = -1;
  std::string slave_;
};

TEST_F(PortOverrideTest, TheDeviceNamedServesWhicheverPortIsConfigured) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
  };
  ::setenv("KAVELLA_COM2", slave_.c_str(), 1);
  const Case cases[] = {
      {"the device itself", {"--port", slave_}},
      {"the device of COM2", {"--port=COM2"}},
  };
  host::SerialPorts& ports = host::SystemSerialPorts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.arguments);
    // Neither port is 2, and the variable of port 1 names a device that does not exist, so the
    // name has to come from --port.
    for (const std::uint8_t port : {std::uint8_t{1}, std::uint8_t{3}}) {
      EXPECT_EQ(ports.DeviceName(port), slave_);
      EXPECT_TRUE(ports.Detect(port)) << int{port};
    }
    const std::unique_ptr<host::SerialDevice> device = ports.Open(1);
    ASSERT_NE(device, nullptr);
    device->Configure({});
    const std::uint8_t byte = 0x06;
    ASSERT_EQ(device->Transmit(&byte, 1), 1u);
    // What the device transmits arrives at master_. Waiting at most 5 seconds makes a lost byte
    // fail the test instead of blocking in read.
    pollfd ready{master_, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    std::uint8_t heard = 0;
    EXPECT_EQ(read(master_, &heard, 1), 1);
    EXPECT_EQ(heard, byte);
    device->Close();
  }
  // Without --port the variable holds again.
  host::SetCommandLine(0, nullptr);
  // SetUp pointed this variable at a path that does not exist, so the port has its own name again
  // but no device behind it, and Trouble gives Missing as the reason.
  EXPECT_EQ(ports.DeviceName(1), "/nonexistent/ttyUSB9");
  EXPECT_FALSE(ports.Detect(1));
  EXPECT_EQ(ports.Trouble(1), host::PortTrouble::Missing);
}

}  // namespace
