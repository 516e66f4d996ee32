// The configured serial port as every transfer takes it into use, on the full screen or from
// the shell: the test that a UART answers there, and opening it with its rings and the line
// the configuration asks for. Each step tells the user itself, through the caller's tell, when
// it fails, and then names the device and the cause (and, for a device that is not there, the
// serial devices that are).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/port_trouble.h"
#include "host/serial_device_list.h"
#include "link/link_outcome.h"
#include "serial/serial_port.h"
#include "text/text.h"

// Where a step's messages go: one call for each, in order.
using PortTell = std::function<void(const std::string& message)>;

// The room a message has: a message box's 66 characters, into which long names are fitted,
// or a line of its own on standard error, which takes every name whole.
enum class MessageRoom { Box, Whole };

// The port of the configuration, 1 to 4 (COM1 when the record holds something else).
std::uint8_t ConfiguredPort();
// True when a UART answers at the configured port; otherwise shows "Error in Setup, port COMn
// has not been detected" and the port's trouble.
[[nodiscard]] bool DetectConfiguredPort(const PortTell& tell, MessageRoom room = MessageRoom::Box);
// Opens the configured port with 256-byte rings, sets its line from the configuration and
// starts the wire trace of job ("upload", "download") when the program keeps one; otherwise
// (a port that cannot be had, a device that refuses the line) shows "Error initialising port
// COMn" and the port's trouble, leaves the port closed and gives null.
[[nodiscard]] std::unique_ptr<SerialPort> OpenConfiguredPort(const std::string& job,
                                                             const PortTell& tell,
                                                             MessageRoom room = MessageRoom::Box);
// After an exchange that did not complete: shows that the port's device was disconnected, when
// it went away. A device that goes once the transfer has completed (a register switched off
// after its EOT, a peer that closes its end) lost nothing.
void ReportLostDevice(SerialPort& port, LinkOutcome outcome, const PortTell& tell,
                      MessageRoom room = MessageRoom::Box);

// Who named the port's device, which the advice points at: nobody (the port's own device,
// /dev/ttyS0 for COM1), its variable KAVELLA_COMn, or --port on the command line.
enum class DeviceNaming { PortsOwnDevice, PortVariable, CommandLine };

// The message that names port's device and the trouble it had, with what the user can do;
// empty for None. In a box, beside a device name too long for the whole of it the advice is
// briefer, and a name too long even for that is shortened in its middle, so that the cause
// and the advice always fit.
std::string PortTroubleText(host::PortTrouble trouble, std::uint8_t port, const std::string& device,
                            DeviceNaming naming, MessageRoom room = MessageRoom::Box);
// The message that lists the serial devices present, for a user whose port's device is not
// there: "Serial devices in /dev: ttyUSB0, ttyS0", or that there are none. In a box, names
// are shortened in their middle and " and 3 more" stands for those that do not fit.
std::string SerialDevicesText(const host::SerialDeviceList& devices,
                              MessageRoom room = MessageRoom::Box);
