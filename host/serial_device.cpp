#include "host/serial_device.h"

#include "host/termios_serial.h"

namespace host {
namespace {

SerialPorts* current = nullptr;

}  // namespace

long CharacterBits(const LineSettings& line) {
  return 1 + line.dataBits + (line.parity == 'N' ? 0 : 1) + line.stopBits;
}

SerialPorts& SystemSerialPorts() {
  static TermiosSerialPorts system;
  return system;
}

SerialPorts& TheSerialPorts() { return current != nullptr ? *current : SystemSerialPorts(); }

void UseSerialPorts(SerialPorts& ports) { current = &ports; }

}  // namespace host
