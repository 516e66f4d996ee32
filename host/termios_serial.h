// The machine's COM ports as termios devices: COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3, or
// the devices named by KAVELLA_COM1 to KAVELLA_COM4 (a USB adapter, a pseudo-terminal), or for
// one run the device given by --port. An open device is held for this program alone (advisory
// lock and exclusive mode), runs raw with no flow control, and reports line errors from the
// driver's error counters where it keeps them.
#pragma once

#include <string>

#include "host/serial_device.h"

namespace host {

class TermiosSerialPorts : public SerialPorts {
 public:
  bool Detect(std::uint8_t port) override;
  std::unique_ptr<SerialDevice> Open(std::uint8_t port) override;
  PortTrouble Trouble(std::uint8_t port) const override;

 private:
  // Sets the cause the last Detect or Open of port met; gives whether there was none.
  bool Note(std::uint8_t port, PortTrouble trouble);

  PortTrouble troubles_[4] = {};
};

// The device COM port (1 to 4) stands for: KAVELLA_COMn where it is set, else /dev/ttyS(n-1).
std::string ComPortDevicePath(std::uint8_t port);
// The device node of COM port (1 to 4) in this run: the one --port named, whichever port is
// configured, else ComPortDevicePath.
std::string SerialDevicePath(std::uint8_t port);

}  // namespace host
