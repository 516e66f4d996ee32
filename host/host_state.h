// The host layer's mutable state in one place: the text memory and the type-ahead queue, the
// seams installed, the run time's termination and exit procedures, and what the command line or a
// test put in place of the machine's own (the command tail and the device --port names, the
// program's directory, the country settings, the serial ports). The signal handlers' own flags
// stay with them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "host/clock.h"
#include "host/command_line.h"
#include "host/key_queue.h"
#include "host/locale.h"
#include "host/run_time.h"
#include "host/serial_device.h"
#include "host/terminal.h"
#include "host/text_memory.h"

namespace host {

struct HostState {
  TextMemory video{};
  KeyQueue typeAhead;
  Terminal* terminal = nullptr;        // null: the inert one until main installs its own
  Clock* clock = nullptr;              // null: the inert one until main installs its own
  SerialPorts* serialPorts = nullptr;  // null: the machine's termios devices
  Termination termination;
  std::array<ExitProcedure, kExitProcedureSlots> exitProcedures{};  // in order; null: none
  CommandLine commandLine;
  std::string programDirectory;            // empty: the executable's own
  std::optional<CountrySettings> country;  // none: the locale's
};

HostState& TheHostState();
// A fresh start as the process began: a blank text memory, no keys, the inert seams and the
// machine's serial ports, no exit procedure, and nothing put in place of the machine's own.
void ResetHostState();

}  // namespace host
