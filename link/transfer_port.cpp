#include "link/transfer_port.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/line_settings.h"
#include "host/command_line.h"
#include "host/serial_device.h"
#include "host/termios_serial.h"
#include "serial/serial_port.h"

namespace {

constexpr std::uint16_t kRingSize = 256;
// The most characters a message box holds.
constexpr std::size_t kMessageWidth = 66;
// A device's name in the list of those present is shortened to no fewer characters, and its
// directory to no more.
constexpr std::size_t kShortestName = 16;
constexpr std::uint16_t kLongestDirectory = 24;

char PortDigit(std::uint8_t port) { return static_cast<char>('0' + port); }

// What follows the device's name in the message for trouble. The brief form has less advice,
// for a name too long to stand beside the whole of it; a name that long was set by the user
// in the port's variable or after --port (the system's own names are short).
std::string TroubleTail(host::PortTrouble trouble, std::uint8_t port, DeviceNaming naming,
                        bool brief) {
  using host::PortTrouble;
  const std::string variable = std::string("KAVELLA_COM") + PortDigit(port);
  std::string advice;
  switch (naming) {
    case DeviceNaming::PortsOwnDevice:
      advice = brief ? "check " + variable : "use --port or set " + variable;
      break;
    case DeviceNaming::PortVariable:
      advice = brief ? "check " + variable : "check " + variable + " or use --port";
      break;
    case DeviceNaming::CommandLine:
      // The variable does not count while --port names the device.
      advice = brief ? "check --port" : "check the device given to --port";
      break;
  }
  switch (trouble) {
    case PortTrouble::PermissionDenied:
      return brief ? ": permission denied; add the user to dialout"
                   : ": permission denied; add the user to the dialout group";
    case PortTrouble::InUse:
      return " is in use by another program";
    case PortTrouble::Missing:
      return " does not exist; " + advice;
    case PortTrouble::NoSerialPort:
      return ": no serial port; " + advice;
    case PortTrouble::Folder:
      return " is a folder, not a serial device; " + advice;
    case PortTrouble::NotATerminal:
      return " is not a terminal, so no serial port; " + advice;
    case PortTrouble::SettingsRefused:
      return " refused the line settings; choose another speed";
    case PortTrouble::Disconnected:
      return " was disconnected";
    case PortTrouble::None:
      break;
  }
  return {};
}

DeviceNaming NamingInForce(std::uint8_t port) {
  if (!host::CommandLinePort().empty()) return DeviceNaming::CommandLine;
  return host::PortVariableSet(port) ? DeviceNaming::PortVariable : DeviceNaming::PortsOwnDevice;
}

// Tells the message for the port's trouble, if it had any the user can act on; for a name
// that leads to no serial device, also the devices that are there.
void ReportPortTrouble(std::uint8_t port, host::PortTrouble trouble, const PortTell& tell,
                       MessageRoom room) {
  using host::PortTrouble;
  const std::string text =
      PortTroubleText(trouble, port, PortDeviceName(port), NamingInForce(port), room);
  if (text.empty()) return;
  tell(text);
  if (trouble == PortTrouble::Missing || trouble == PortTrouble::NoSerialPort ||
      trouble == PortTrouble::Folder || trouble == PortTrouble::NotATerminal) {
    tell(SerialDevicesText(host::TheSerialPorts().PresentDevices(), room));
  }
}

}  // namespace

std::uint8_t ConfiguredPort() { return TranslateLineSettings(Configuration()).port; }

bool DetectConfiguredPort(const PortTell& tell, MessageRoom room) {
  const std::uint8_t port = ConfiguredPort();
  if (DetectUart(port)) return true;
  tell(std::string("Error in Setup, port COM") + PortDigit(port) + " has not been detected");
  ReportPortTrouble(port, OpeningTrouble(port), tell, room);
  return false;
}

std::unique_ptr<SerialPort> OpenConfiguredPort(const std::string& job, const PortTell& tell,
                                               MessageRoom room) {
  const ConfiguredLine line = TranslateLineSettings(Configuration());
  std::unique_ptr<SerialPort> port = OpenPort(line.port, kRingSize, kRingSize);
  if (!port) {
    tell(std::string("Error initialising port COM") + PortDigit(line.port));
    ReportPortTrouble(line.port, OpeningTrouble(line.port), tell, room);
    return nullptr;
  }
  if (!port->SetLineParams(line.line)) {
    tell(std::string("Error initialising port COM") + PortDigit(line.port));
    ReportPortTrouble(line.port, port->Trouble(), tell, room);
    return nullptr;
  }
  port->Trace(job);
  return port;
}

void ReportLostDevice(SerialPort& port, LinkOutcome outcome, const PortTell& tell,
                      MessageRoom room) {
  if (outcome == LinkOutcome::Completed || !port.DeviceGone()) return;
  tell(PortTroubleText(host::PortTrouble::Disconnected, port.Number(), port.DeviceName(),
                       NamingInForce(port.Number()), room));
}

std::string PortTroubleText(host::PortTrouble trouble, std::uint8_t port, const std::string& device,
                            DeviceNaming naming, MessageRoom room) {
  const std::string tail = TroubleTail(trouble, port, naming, false);
  if (tail.empty()) return {};
  if (room == MessageRoom::Whole || device.size() + tail.size() <= kMessageWidth) {
    return device + tail;
  }
  const std::string briefTail = TroubleTail(trouble, port, naming, true);
  const auto width = static_cast<std::uint16_t>(kMessageWidth - briefTail.size());
  return ShortenText(device, width) + briefTail;
}

std::string SerialDevicesText(const host::SerialDeviceList& devices, MessageRoom room) {
  const std::vector<std::string>& names = devices.names;
  if (names.empty()) return "No serial devices found: plug in the adapter";
  if (room == MessageRoom::Whole) {
    std::string text = (devices.stable ? "In " : "Serial devices in ") + devices.directory + ": ";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
    return text;
  }
  // /dev/serial/by-id says itself what its names are, and they are long.
  const std::string lead = (devices.stable ? "In " : "Serial devices in ") +
                           ShortenText(devices.directory, kLongestDirectory) + ": ";
  const auto more = [&](std::size_t shown) -> std::string {
    return shown == names.size() ? "" : " and " + std::to_string(names.size() - shown) + " more";
  };
  // The characters the first `shown` names have between the lead and the count of the rest;
  // none when their separators alone would not fit.
  const auto roomFor = [&](std::size_t shown) {
    const std::size_t taken = lead.size() + more(shown).size() + 2 * (shown - 1);
    return taken < kMessageWidth ? kMessageWidth - taken : 0;
  };
  const auto needed = [&](std::size_t shown) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < shown; ++i) sum += std::min(names[i].size(), kShortestName);
    return sum;
  };
  // As many names as leave each of them its shortest width.
  std::size_t shown = names.size();
  while (shown > 1 && needed(shown) > roomFor(shown)) --shown;

  // The shorter names take their whole width first; the longer ones share what is left.
  std::vector<std::size_t> order(shown);
  for (std::size_t i = 0; i < shown; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return names[a].size() < names[b].size(); });
  std::vector<std::size_t> widths(shown);
  std::size_t left = roomFor(shown);
  for (std::size_t k = 0; k < shown; ++k) {
    const std::size_t i = order[k];
    widths[i] = std::min(names[i].size(), left / (shown - k));
    left -= widths[i];
  }
  std::string text = lead;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    text += ShortenText(names[i], static_cast<std::uint16_t>(widths[i]));
  }
  return text + more(shown);
}
