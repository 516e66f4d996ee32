// The serial devices a machine has, read from a /dev and a /sys laid out in a temporary
// directory as the kernel and udev lay them out, and what is known of each.
#include "host/serial_device_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tests lay out a machine with Node and PortType and hand roots_ to ListSerialDevices, so that
// the outcome does not depend on the devices of the machine running them.
class SerialDeviceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kavella-devices-" + std::to_string(::getpid()));
    // A run that was killed leaves its tree behind, and process ids come round again; old nodes
    // would turn up in the lists.
    fs::remove_all(root_);
    fs::create_directories(root_ / "dev");
    fs::create_directories(root_ / "sys" / "class" / "tty");
    roots_ = {.dev = (root_ / "dev").string(), .sys = (root_ / "sys").string()};
  }
  void TearDown() override { fs::remove_all(root_); }

  // An empty regular file takes the place of a device node, so the listing has to go by names and
  // the type attribute.
  void Node(const std::string& name) { std::ofstream(root_ / "dev" / name) << ""; }
  // The serial core's type of a ttyS port: 0 without a UART, 4 for a 16550A.
  void PortType(const std::string& name, const std::string& type) {
    fs::create_directories(root_ / "sys" / "class" / "tty" / name);
    std::ofstream(root_ / "sys" / "class" / "tty" / name / "type") << type << "\n";
  }

  fs::path root_;
  host::DeviceRoots roots_;
};

TEST_F(SerialDeviceListTest, NothingWhereThereIsNoSerialDevice) {
  // Near misses: a prefix without a number, or with something other than digits after it, is no
  // device name.
  for (const char* name : {"tty", "tty0", "ttyprintk", "console", "ttyS", "ttySX1", "ttyUSBa"}) {
    Node(name);
  }
  Node("ttyS0");
  PortType("ttyS0", "0");
  const host::SerialDeviceList list = host::ListSerialDevices(roots_);
  EXPECT_EQ(list.directory, roots_.dev);
  EXPECT_TRUE(list.names.empty());
  EXPECT_FALSE(list.stable);
  // A directory that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(host::ListSerialDevices({.dev = roots_.dev + "/missing", .sys = ""}).names.empty());
}

TEST_F(SerialDeviceListTest, AdaptersThenPortsWithAUartEachByNumber) {
  // Made out of order, with ttyUSB10 ahead of ttyUSB2: neither the order of creation nor plain
  // text order, which puts "10" before "2", gives the expected list.
  for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB10", "ttyUSB2", "ttyUSB0",
                           "ttyACM1", "ttyACM0", "tty0", "ttyS3"}) {
    Node(name);
  }
  PortType("ttyS0", "4");
  PortType("ttyS1", "0");
  PortType("ttyS3", "0");
  PortType("ttyS10", "4");
  // ttyS2 has no type: nothing tells that it has a UART.
  const host::SerialDeviceList list = host::ListSerialDevices(roots_);
  EXPECT_EQ(list.directory, roots_.dev);
  EXPECT_EQ(list.names, (std::vector<std::string>{"ttyUSB0", "ttyUSB2", "ttyUSB10", "ttyACM0",
                                                  "ttyACM1", "ttyS0", "ttyS10"}));
  EXPECT_FALSE(list.stable);
}

TEST_F(SerialDeviceListTest, StableNamesWhereThereAreAny) {
  Node("ttyUSB0");
  Node("ttyUSB1");
  const fs::path byId = root_ / "dev" / "serial" / "by-id";
  fs::create_directories(byId);
  // The target is relative to by-id, so "../../" leads back to the dev directory.
  fs::create_symlink("../../ttyUSB1", byId / "usb-Prolific_PL2303-if00-port0");
  fs::create_symlink("../../ttyUSB0", byId / "usb-FTDI_FT232R_A50285BI-if00-port0");
  fs::create_symlink("../../ttyUSB7", byId / "usb-gone-if00-port0");  // a link left behind
  const host::SerialDeviceList list = host::ListSerialDevices(roots_);
  EXPECT_EQ(list.directory, byId.string());
  EXPECT_EQ(list.names, (std::vector<std::string>{"usb-FTDI_FT232R_A50285BI-if00-port0",
                                                  "usb-Prolific_PL2303-if00-port0"}));
  EXPECT_TRUE(list.stable);
}

// Each device once, by its node, with its stable names, its driver, the ports that stand for
// it (through a link or by its own name) and its hold; a device named for a port is listed
// even when it is of no kind listed, and only when it is there.
TEST_F(SerialDeviceListTest, EachDeviceWithItsNamesDriverPortsAndHold) {
  for (const char* name : {"ttyUSB0", "ttyS0", "ttyS1", "ttyXRUSB0", "pts7"}) Node(name);
  PortType("ttyS0", "4");
  PortType("ttyS1", "0");
  const fs::path byId = root_ / "dev" / "serial" / "by-id";
  fs::create_directories(byId);
  fs::create_symlink("../../ttyUSB0", byId / "usb-FTDI_FT232R_A50285BI-if00-port0");
  fs::create_symlink("../../ttyUSB0", byId / "usb-FTDI_FT232R_A50285BI-if01-port0");
  fs::create_symlink("../../ttyXRUSB0", byId / "usb-Exar_XR21V1410-if00");
  const fs::path device = root_ / "sys" / "class" / "tty" / "ttyUSB0" / "device";
  fs::create_directories(device);
  fs::create_symlink("../../../../bus/usb-serial/drivers/ftdi_sio", device / "driver");
  const std::string dev = roots_.dev + "/";

  const std::vector<host::PortDevice> ports = {
      {.port = 1, .path = (byId / "usb-FTDI_FT232R_A50285BI-if00-port0").string(), .named = true},
      {.port = 2, .path = dev + "ttyS1"},
      {.port = 3, .path = dev + "pts7", .named = true},
      {.port = 4, .path = dev + "ttyACM9", .named = true},
  };
  const auto hold = [&](const std::string& path) {
    return path == dev + "ttyUSB0"
               ? host::DeviceHold{.kind = host::DeviceHold::Kind::LockFile, .pid = 4711}
               : host::DeviceHold{};
  };
  const std::vector<host::SerialDeviceFacts> devices =
      host::DescribeSerialDevices(roots_, ports, hold);

  struct Expected {
    std::string path;
    std::vector<std::string> stableNames;
    std::string driver;
    long pid;
    std::vector<std::uint8_t> ports;
  };
  const Expected expected[] = {
      {dev + "ttyUSB0",
       {"usb-FTDI_FT232R_A50285BI-if00-port0", "usb-FTDI_FT232R_A50285BI-if01-port0"},
       "ftdi_sio",
       4711,
       {1}},
      {dev + "ttyS0", {}, "", 0, {}},
      {dev + "ttyXRUSB0", {"usb-Exar_XR21V1410-if00"}, "", 0, {}},
      {dev + "pts7", {}, "", 0, {3}},
  };
  ASSERT_EQ(devices.size(), std::size(expected));
  for (std::size_t i = 0; i < devices.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(devices[i].path, expected[i].path);
    EXPECT_EQ(devices[i].stableNames, expected[i].stableNames);
    EXPECT_EQ(devices[i].driver, expected[i].driver);
    EXPECT_EQ(devices[i].hold.pid, expected[i].pid);
    EXPECT_EQ(devices[i].ports, expected[i].ports);
    EXPECT_TRUE(devices[i].mayOpen);
  }
}

}  // namespace
