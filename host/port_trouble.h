// Why a COM port could not be had, or what became of its device while it was open: the cause
// the system gave, so that the user can be told what to do about it.
#pragma once

namespace host {

enum class PortTrouble {
  None,              // nothing went wrong, or nothing more is known
  PermissionDenied,  // the user may not open the device
  InUse,             // another program holds the device
  Missing,           // there is no such device
  NoSerialPort,      // the device node is there, but no serial port answers (no UART)
  Folder,            // the name is that of a folder
  NotATerminal,      // the name is that of a file or a device that is no terminal
  SettingsRefused,   // the open device did not take the line settings
  Disconnected,      // the open device failed for good (pulled out, hung up)
};

}  // namespace host
