// The configured serial port as both transfer screens take it into use: the test that a UART
// answers there, and opening it with its rings and the line the configuration asks for. Each
// step tells the user itself when it fails, and then names the device and the cause.
#pragma once

#include <cstdint>

#include "host/port_trouble.h"
#include "screen/text.h"
#include "transfer/link_outcome.h"

// The port of the configuration, 1 to 4 (COM1 when the record holds something else).
std::uint8_t ConfiguredPort();
// True when a UART answers at the configured port; otherwise shows "Error in Setup, port COMn
// has not been detected" and the port's trouble.
bool DetectConfiguredPort();
// Opens the configured port with 256-byte rings and sets its line from the configuration;
// otherwise shows "Error initialising port COMn" and the port's trouble, and gives false.
bool OpenConfiguredPort();
// After an exchange that did not complete: shows that the port's device was disconnected, when
// it went away. A device that goes once the transfer has completed (a register switched off
// after its EOT, a peer that closes its end) lost nothing.
void ReportLostDevice(std::uint8_t port, LinkOutcome outcome);

// The message that names port's device and the trouble it had, with what the user can do;
// empty for None. Beside a device name too long for the whole of it in a message box the
// advice is briefer, and a name too long even for that is shortened in its middle, so that
// the cause and the advice always fit.
ShortString PortTroubleText(host::PortTrouble trouble, std::uint8_t port,
                            const ShortString& device);
