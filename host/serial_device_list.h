// The serial devices this machine has, as a user names one for --port or KAVELLA_COMn: the
// stable names in /dev/serial/by-id where there are any, otherwise the USB adapters (ttyUSB,
// ttyACM) and the ttyS ports that have a UART behind them; and each device with what a user
// needs to know of it before taking it. The roots are parameters, so that a test can lay out
// a /dev and a /sys of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct SerialDeviceList {
  std::string directory;           // where the names are: /dev/serial/by-id or /dev
  std::vector<std::string> names;  // entries of that directory; empty when there are none
  bool stable = false;             // the names are those of /dev/serial/by-id
};

struct DeviceRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
};

// The by-id names in name order; without any, ttyUSB, then ttyACM, then the ttyS ports whose
// /sys/class/tty type names a UART, each kind by number. Needs no permission on the devices.
SerialDeviceList ListSerialDevices(const DeviceRoots& roots = {});

// What holds a device for another program.
struct DeviceHold {
  enum class Kind {
    None,           // nothing that this user can see
    LockFile,       // a live UUCP lock file, of process pid (-1: a file without an id)
    ExclusiveMode,  // the terminal's exclusive mode
    AdvisoryLock,   // another program's flock
    NotKnown,       // the device could not be opened to look
  };
  Kind kind = Kind::None;
  long pid = 0;
};

// A COM port's device in this run, and whether the user named it (KAVELLA_COMn, --port): a
// named device is described even when it is of none of the kinds listed.
struct PortDevice {
  std::uint8_t port;
  std::string path;
  bool named = false;
};

struct SerialDeviceFacts {
  std::string path = {};                      // the device node: /dev/ttyUSB0
  std::vector<std::string> stableNames = {};  // its names in /dev/serial/by-id, in name order
  std::string driver = {};                    // the kernel's driver; empty when it names none
  DeviceHold hold = {};
  bool mayOpen = false;                  // this user may read and write it
  std::vector<std::uint8_t> ports = {};  // the COM ports that stand for it in this run
};

// Every device ListSerialDevices would name, by its node: the ttyUSB, ttyACM and ttyS kinds
// as it takes them, then the nodes of /dev/serial/by-id of other kinds, then the named port
// devices of none of them that exist. hold tells what holds a device, given its path.
std::vector<SerialDeviceFacts> DescribeSerialDevices(
    const DeviceRoots& roots, const std::vector<PortDevice>& portDevices,
    const std::function<DeviceHold(const std::string& path)>& hold);

}  // namespace host
