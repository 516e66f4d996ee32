/*
 * Lists the machine's serial devices as an aligned text table. RunPorts takes the device facts
 * from the host, and PortsTable turns each into a Row of strings through RowOf, Joined and
 * HoldWord. The heading is a Row too, so it is measured and padded like the devices. The table
 * needs two passes, because a column's width is known once the last row has been seen. An empty
 * device list ends with a complaint and its own status before the table is built.
 */
#include "shell/ports_command.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "host/serial_device.h"
#include "shell/complaint.h"
#include "shell/exit_status.h"
#include "shell/standard_output.h"

namespace {

// RowOf and the heading give their cells in the same order; a new column needs this count and both
// lists changed.
constexpr std::size_t kColumns = 6;
using Row = std::array<std::string, kColumns>;

constexpr char kNone[] = "-";

// A column of names, a comma between them; "-" for none.
template <typename Names, typename Name>
std::string Joined(const Names& names, Name name) {
  std::string text;
  for (const auto& each : names) text += (text.empty() ? "" : ",") + name(each);
  return text.empty() ? kNone : text;
}

// Who holds the device, in one word: "no", the process of a lock file ("lock:4711", "lock:?"
// for a file without an id), exclusive mode, an advisory lock, or "?" where it could not be
// looked at.
std::string HoldWord(const host::DeviceHold& hold) {
  using Kind = host::DeviceHold::Kind;
  switch (hold.kind) {
    case Kind::None:
      return "no";
    case Kind::LockFile:
      return hold.pid > 0 ? "lock:" + std::to_string(hold.pid) : "lock:?";
    case Kind::ExclusiveMode:
      return "exclusive";
    case Kind::AdvisoryLock:
      return "flock";
    case Kind::NotKnown:
      break;
  }
  return "?";
}

Row RowOf(const host::SerialDeviceFacts& device) {
  return {device.path,
          Joined(device.ports, [](std::uint8_t port) { return "COM" + std::to_string(port); }),
          device.driver.empty() ? kNone : device.driver,
          HoldWord(device.hold),
          device.mayOpen ? "yes" : "no",
          Joined(device.stableNames, [](const std::string& name) { return name; })};
}

}  // namespace

std::string PortsTable(const std::vector<host::SerialDeviceFacts>& devices) {
  std::vector<Row> rows = {{"DEVICE", "PORT", "DRIVER", "HELD", "ACCESS", "BY-ID"}};
  for (const host::SerialDeviceFacts& device : devices) rows.push_back(RowOf(device));
  std::array<std::size_t, kColumns> widths{};
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < kColumns; ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string table;
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t i = 0; i + 1 < kColumns; ++i) {
      line += row[i];
      // Two blanks beyond the widest cell: in a column 12 wide, "DEVICE" gets 12 - 6 + 2 = 8. The
      // width is the column's maximum, so the subtraction cannot wrap below zero.
      line.append(widths[i] - row[i].size() + 2, ' ');
    }
    // The last cell goes in unpadded, as no column follows it to be lined up.
    line += row.back();
    table += line;
    table += '\n';
  }
  return table;
}

int RunPorts(CommandArguments arguments) {
  if (!arguments.empty()) {
    Complain("ports takes no arguments; kavella --help lists the commands");
    return ExitCode(ExitStatus::BadCommandLine);
  }
  const std::vector<host::SerialDeviceFacts> devices = host::TheSerialPorts().DescribeDevices();
  if (devices.empty()) {
    Complain("No serial devices found: plug in the adapter");
    return ExitCode(ExitStatus::PortTrouble);
  }
  if (!WriteStandardOutput(PortsTable(devices))) return ExitCode(ExitStatus::BadCommandLine);
  return ExitCode(ExitStatus::Success);
}
