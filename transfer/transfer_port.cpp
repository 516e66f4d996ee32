#include "transfer/transfer_port.h"

#include "config/line_settings.h"
#include "screen/message_box.h"
#include "serial/serial_port.h"

namespace {

constexpr std::uint16_t kRingSize = 256;

char PortDigit(std::uint8_t port) { return static_cast<char>('0' + port); }

}  // namespace

std::uint8_t ConfiguredPort() { return TranslateLineSettings(Configuration()).port; }

bool DetectConfiguredPort() {
  const std::uint8_t port = ConfiguredPort();
  if (DetectUart(port)) return true;
  MessageBox(ShortString("Error in Setup, port COM") + PortDigit(port) + " has not been detected");
  return false;
}

bool OpenConfiguredPort() {
  const ConfiguredLine line = TranslateLineSettings(Configuration());
  if (!OpenPort(line.port, kRingSize, kRingSize)) {
    MessageBox(ShortString("Error initialising port COM") + PortDigit(line.port));
    return false;
  }
  SetLineParams(line.port, line.baud, line.dataBits, line.parity, line.stopBits);
  return true;
}
