#include "transfer/transfer_port.h"

#include "config/line_settings.h"
#include "screen/message_box.h"
#include "serial/serial_port.h"

namespace {

constexpr std::uint16_t kRingSize = 256;
// The most characters a message box holds.
constexpr std::size_t kMessageWidth = 66;

char PortDigit(std::uint8_t port) { return static_cast<char>('0' + port); }

// What follows the device's name in the message for trouble.
ShortString TroubleTail(host::PortTrouble trouble, std::uint8_t port) {
  using host::PortTrouble;
  const ShortString setVariable = ShortString("set KAVELLA_COM") + PortDigit(port);
  switch (trouble) {
    case PortTrouble::PermissionDenied:
      return ": permission denied; add the user to the dialout group";
    case PortTrouble::InUse:
      return " is in use by another program";
    case PortTrouble::Missing:
      return " does not exist; " + setVariable + " to e.g. /dev/ttyUSB0";
    case PortTrouble::NoSerialPort:
      return ": no serial port; " + setVariable + " to e.g. /dev/ttyUSB0";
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

void ReportLostDevice(std::uint8_t port) {
  if (!DeviceGone(port)) return;
  MessageBox(PortTroubleText(host::PortTrouble::Disconnected, port, PortDeviceName(port)));
}

ShortString PortTroubleText(host::PortTrouble trouble, std::uint8_t port,
                            const ShortString& device) {
  const ShortString tail = TroubleTail(trouble, port);
  if (tail.empty()) return {};
  const auto room = static_cast<std::uint16_t>(kMessageWidth - tail.size());
  return ShortenText(device, room) + tail;
}
