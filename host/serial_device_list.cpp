#include "host/serial_device_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

// The kinds of /dev node listed, in the order a user with an adapter looks for them.
constexpr std::string_view kKinds[] = {"ttyUSB", "ttyACM", "ttyS"};
constexpr std::string_view kUartKind = "ttyS";
// The serial core's type of a port without a UART (PORT_UNKNOWN).
constexpr int kNoUart = 0;

// The names of the directory's entries that lead to something other than a directory (a
// link left behind leads nowhere); none when the directory cannot be read.
std::vector<std::string> EntryNames(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    const fs::file_status status = fs::status(it->path(), typeError);
    if (fs::exists(status) && !fs::is_directory(status)) {
      names.push_back(it->path().filename().string());
    }
  }
  return names;
}

// The number after kind in name ("ttyUSB12" is 12 of ttyUSB); -1 when name is not of kind.
long NumberOf(std::string_view name, std::string_view kind) {
  if (!name.starts_with(kind) || name.size() == kind.size() || name.size() > kind.size() + 9) {
    return -1;
  }
  long number = 0;
  for (const char c : name.substr(kind.size())) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The serial core tells every ttyS port's type, readable by anyone; 0 is a port without a
// UART, which fails to open with EIO.
bool HasUart(const DeviceRoots& roots, const std::string& name) {
  std::ifstream type(fs::path(roots.sys) / "class" / "tty" / name / "type");
  int value = kNoUart;
  return static_cast<bool>(type >> value) && value != kNoUart;
}

// The /dev nodes of the kinds listed, in their order and each kind by number.
std::vector<std::string> KindNodes(const DeviceRoots& roots) {
  const std::vector<std::string> nodes = EntryNames(roots.dev);
  std::vector<std::string> names;
  for (const std::string_view kind : kKinds) {
    std::vector<std::pair<long, std::string>> found;
    for (const std::string& name : nodes) {
      const long number = NumberOf(name, kind);
      if (number < 0 || (kind == kUartKind && !HasUart(roots, name))) continue;
      found.emplace_back(number, name);
    }
    std::sort(found.begin(), found.end());
    for (auto& [number, name] : found) names.push_back(std::move(name));
  }
  return names;
}

// The driver the kernel bound to the tty: /sys/class/tty/NAME/device/driver leads to it.
std::string DriverOf(const DeviceRoots& roots, const std::string& name) {
  std::error_code error;
  const fs::path driver =
      fs::read_symlink(fs::path(roots.sys) / "class" / "tty" / name / "device" / "driver", error);
  return error ? std::string() : driver.filename().string();
}

// Two names of one node; false when either leads nowhere. (std::filesystem::equivalent
// refuses device nodes in libstdc++.)
bool SameNode(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

SerialDeviceList ListSerialDevices(const DeviceRoots& roots) {
  const fs::path byId = fs::path(roots.dev) / "serial" / "by-id";
  SerialDeviceList list{.directory = byId.string(), .names = EntryNames(byId), .stable = true};
  if (!list.names.empty()) {
    std::sort(list.names.begin(), list.names.end());
    return list;
  }
  list.directory = roots.dev;
  list.stable = false;
  list.names = KindNodes(roots);
  return list;
}

std::vector<SerialDeviceFacts> DescribeSerialDevices(
    const DeviceRoots& roots, const std::vector<PortDevice>& portDevices,
    const std::function<DeviceHold(const std::string& path)>& hold) {
  std::vector<SerialDeviceFacts> devices;
  const auto entryFor = [&devices](const std::string& path) -> SerialDeviceFacts& {
    for (SerialDeviceFacts& device : devices) {
      if (device.path == path) return device;
    }
    SerialDeviceFacts& added = devices.emplace_back();
    added.path = path;
    return added;
  };
  for (const std::string& name : KindNodes(roots)) entryFor((fs::path(roots.dev) / name).string());

  const fs::path byId = fs::path(roots.dev) / "serial" / "by-id";
  std::vector<std::string> stableNames = EntryNames(byId);
  std::sort(stableNames.begin(), stableNames.end());
  for (const std::string& name : stableNames) {
    // udev's links are relative ("../../ttyUSB0"); the node is named as /dev names it.
    std::error_code error;
    const fs::path target = fs::read_symlink(byId / name, error);
    const fs::path node = error ? byId / name : (byId / target).lexically_normal();
    entryFor(node.string()).stableNames.push_back(name);
  }

  for (const PortDevice& portDevice : portDevices) {
    const auto same = std::find_if(devices.begin(), devices.end(), [&](const auto& device) {
      return SameNode(device.path, portDevice.path);
    });
    std::error_code error;
    if (same != devices.end()) {
      same->ports.push_back(portDevice.port);
    } else if (portDevice.named && fs::exists(portDevice.path, error)) {
      entryFor(portDevice.path).ports.push_back(portDevice.port);
    }
  }

  for (SerialDeviceFacts& device : devices) {
    device.driver = DriverOf(roots, fs::path(device.path).filename().string());
    device.mayOpen = faccessat(AT_FDCWD, device.path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
    device.hold = hold(device.path);
  }
  return devices;
}

}  // namespace host
