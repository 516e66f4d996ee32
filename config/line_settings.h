// The serial line as the configuration asks for it. A value outside its range (a damaged file
// that still passed its check byte) counts as the built-in default's, wherever it is
// translated for the driver or shown, so no table is ever indexed past its end.
#pragma once

#include <cstdint>

#include "config/config_record.h"
#include "host/serial_device.h"

struct ConfiguredLine {
  std::uint8_t port;  // 1-4
  // 9600, 4800, 2400, 1200 or 600 baud; 7 or 8 data bits; parity N, O or E; 1 or 2 stop bits.
  host::LineSettings line;
};

// The record with each of its five line values in range (the default's where it is not).
ConfigRecord LineValuesInRange(const ConfigRecord& record);
// The port and the driver's line for the record: baud rate index 1-5 to 9600-600, parity
// index 1-3 to N, O, E, word length index + 6 data bits, the stop bits as they are.
ConfiguredLine TranslateLineSettings(const ConfigRecord& record);
