/*
 * Answers the port seam's default questions from the machine's own devices, and picks the
 * installed ports or else the termios ones.
 */
#include "host/serial_device.h"

#include "host/host_state.h"
#include "host/termios_serial.h"

namespace host {

long CharacterBits(const LineSettings& line) {
  // 7 data bits, odd parity and 1 stop bit give 1 + 7 + 1 + 1 = 10.
  return 1 + line.dataBits + (line.parity == Parity::None ? 0 : 1) + line.stopBits;
}

std::string SerialPorts::DeviceName(std::uint8_t port) const { return SerialDevicePath(port); }

SerialDeviceList SerialPorts::PresentDevices() const { return ListSerialDevices(); }

std::vector<SerialDeviceFacts> SerialPorts::DescribeDevices() const {
  return DescribeSerialDevices({}, PortDevicesInForce(), [](const std::string& path) {
    return HoldOnDevice(path, SystemLockFolders());
  });
}

SerialPorts& SystemSerialPorts() {
  static TermiosSerialPorts system;
  return system;
}

SerialPorts& TheSerialPorts() {
  SerialPorts* ports = TheHostState().serialPorts;
  return ports != nullptr ? *ports : SystemSerialPorts();
}

// Only the address is kept, so ports must outlive its use here.
void UseSerialPorts(SerialPorts& ports) { TheHostState().serialPorts = &ports; }

}  // namespace host
