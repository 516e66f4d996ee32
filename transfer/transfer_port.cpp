#include "transfer/transfer_port.h"

#include "config/line_settings.h"
#include "screen/message_box.h"
#include "serial/serial_port.h"

namespace {

constexpr std::uint16_t kRingSize = 256;
// The most characters a message box holds.
constexpr std::size_t kMessageWidth = 66;

char PortDigit(std::uint8_t port) { return static_cast<char>('0' + port); }

// What follows the device's name in the message for trouble. The brief form has less advice,
// for a name too long to stand beside the whole of it; a name that long was set by the user
// in the port's variable (the system's own names are short).
ShortString TroubleTail(host::PortTrouble trouble, std::uint8_t port, bool brief) {
  using host::PortTrouble;
  const ShortString variable = ShortString("KAVELLA_COM") + PortDigit(port);
  const ShortString advice =
      brief ? "check " + variable : "set " + variable + " to e.g. /dev/ttyUSB0";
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
    case PortTrouble::Disconnected:
      return " was disconnected";
    case PortTrouble::None:
      break;
  }
  return {};
}

// Shows the message for the port's trouble, if it had any the user can act on.
void ReportPortTrouble(std::uint8_t port) {
  const ShortString text = PortTroubleText(LastPortTrouble(port), port, PortDeviceName(port));
  if (!text.empty()) MessageBox(text);
}

}  // namespace

std::uint8_t ConfiguredPort() { return TranslateLineSettings(Configuration()).port; }

bool DetectConfiguredPort() {
  const std::uint8_t port = ConfiguredPort();
  if (DetectUart(port)) return true;
  MessageBox(ShortString("Error in Setup, port COM") + PortDigit(port) + " has not been detected");
  ReportPortTrouble(port);
  return false;
}

bool OpenConfiguredPort() {
  const ConfiguredLine line = TranslateLineSettings(Configuration());
  if (!OpenPort(line.port, kRingSize, kRingSize)) {
    MessageBox(ShortString("Error initialising port COM") + PortDigit(line.port));
    ReportPortTrouble(line.port);
    return false;
  }
  SetLineParams(line.port, line.baud, line.dataBits, line.parity, line.stopBits);
  return true;
}

void ReportLostDevice(std::uint8_t port, LinkOutcome outcome) {
  if (outcome == LinkOutcome::Completed || !DeviceGone(port)) return;
  MessageBox(PortTroubleText(host::PortTrouble::Disconnected, port, PortDeviceName(port)));
}

ShortString PortTroubleText(host::PortTrouble trouble, std::uint8_t port,
                            const ShortString& device) {
  const ShortString tail = TroubleTail(trouble, port, false);
  if (tail.empty()) return {};
  if (device.size() + tail.size() <= kMessageWidth) return device + tail;
  const ShortString briefTail = TroubleTail(trouble, port, true);
  const auto room = static_cast<std::uint16_t>(kMessageWidth - briefTail.size());
  return ShortenText(device, room) + briefTail;
}
