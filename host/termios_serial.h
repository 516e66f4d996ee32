// The machine's COM ports as termios devices: COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3, or
// the devices named by KAVELLA_COM1 to KAVELLA_COM4 (a USB adapter, a pseudo-terminal), or for
// one run the device given by --port. A device that another program holds (its advisory lock,
// its exclusive mode, its live UUCP lock file) is not taken, also by root. An open device is
// held for this program alone (advisory lock, exclusive mode and a UUCP lock file where the
// lock folder can be written), runs raw with no flow control, and reports line errors from the
// driver's error counters where it keeps them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/serial_device.h"
#include "host/serial_device_list.h"
#include "host/serial_device_lock.h"

namespace host {

class TermiosSerialPorts : public SerialPorts {
 public:
  explicit TermiosSerialPorts(LockFolders lockFolders = SystemLockFolders())
      : lockFolders_(std::move(lockFolders)) {}
  bool Detect(std::uint8_t port) override;
  std::unique_ptr<SerialDevice> Open(std::uint8_t port) override;
  PortTrouble Trouble(std::uint8_t port) const override;
  std::vector<SerialDeviceFacts> DescribeDevices() const override;

 private:
  // Sets the cause the last Detect or Open of port met; gives whether there was none.
  bool Note(std::uint8_t port, PortTrouble trouble);

  LockFolders lockFolders_;
  PortTrouble troubles_[4] = {};
};

// What holds the device at path for another program, as far as this user can see: a live lock
// file in one of the folders, exclusive mode, an advisory lock. Opens the device to look, and
// closes it again without changing it.
DeviceHold HoldOnDevice(const std::string& path, const LockFolders& folders);

// The device COM port (1 to 4) stands for: KAVELLA_COMn where it is set, else /dev/ttyS(n-1).
std::string ComPortDevicePath(std::uint8_t port);
// KAVELLA_COMn of COM port (1 to 4) is set to a device.
bool PortVariableSet(std::uint8_t port);
// The device node of COM port (1 to 4) in this run: the one --port named, whichever port is
// configured, else ComPortDevicePath.
std::string SerialDevicePath(std::uint8_t port);
// The four ports' devices in this run, as ComPortDevicePath has them (each named where its
// KAVELLA_COMn is set).
std::vector<PortDevice> PortDevicesInForce();

}  // namespace host
