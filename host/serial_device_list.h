// The serial devices this machine has, as a user names one for --port or KAVELLA_COMn: the
// stable names in /dev/serial/by-id where there are any, otherwise the USB adapters (ttyUSB,
// ttyACM) and the ttyS ports that have a UART behind them. The roots are parameters, so that
// a test can lay out a /dev and a /sys of its own.
#pragma once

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

}  // namespace host
