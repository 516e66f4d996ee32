// The serial line as the configuration asks for it, and the choices of each of its settings: one
// table a setting, which the Setup dialog shows, the shell's options name and the translation
// for the driver reads. The configuration stores a choice by its place in its table, counted
// from 1, so a table's order is the order of the file's indexes. A value outside its range (a
// damaged file that still passed its check byte) counts as the built-in default's, wherever it
// is translated for the driver or shown, so no table is ever indexed past its end.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "config/config_record.h"
#include "host/serial_device.h"

// One choice of a setting.
template <typename Value>
struct LineChoice {
  Value value;                   // as the driver takes it
  std::string_view label;        // Setup's button
  int hotPosition;               // of the label's hot character, from 1
  std::string_view description;  // Setup's line while the button has the focus
  std::string_view word;         // the shell's value for it; empty where the shell has none
};

// The ports by their number; the shell names a port with --port, which the host reads.
inline constexpr std::array<LineChoice<std::uint8_t>, 4> kPortChoices = {{
    {1, "COM1", 4, " Use serial port COM1: for uploading and downloading", ""},
    {2, "COM2", 4, " Use serial port COM2: for uploading and downloading", ""},
    {3, "COM3", 4, " Use serial port COM3: for uploading and downloading", ""},
    {4, "COM4", 4, " Use serial port COM4: for uploading and downloading", ""},
}};

inline constexpr std::array<LineChoice<long>, 5> kBaudRateChoices = {{
    {9600, "9600", 1, " The communication speed will be 9600 bits per second", "9600"},
    {4800, "4800", 1, " The communication speed will be 4800 bits per second", "4800"},
    {2400, "2400", 1, " The communication speed will be 2400 bits per second", "2400"},
    {1200, "1200", 1, " The communication speed will be 1200 bits per second", "1200"},
    {600, " 600", 2, " The communication speed will be 600 bits per second", "600"},
}};

inline constexpr std::array<LineChoice<host::Parity>, 3> kParityChoices = {{
    {host::Parity::None, "None", 1, " No parity bit will be generated or expected", "none"},
    {host::Parity::Odd, "Odd", 1, " The parity will be set to odd", "odd"},
    {host::Parity::Even, "Even", 1, " The parity will be set to even", "even"},
}};

inline constexpr std::array<LineChoice<std::uint8_t>, 2> kDataBitsChoices = {{
    {7, "7 bits", 1, " Characters will consist of 7 bits", "7"},
    {8, "8 bits", 1, " Characters will consist of 8 bits", "8"},
}};

inline constexpr std::array<LineChoice<std::uint8_t>, 2> kStopBitsChoices = {{
    {1, "1 bit", 1, " 1 Stop bit will be used in communications", "1"},
    {2, "2 bits", 1, " 2 Stop bits will be used in communications", "2"},
}};

struct ConfiguredLine {
  std::uint8_t port;  // 1-4
  host::LineSettings line;
};

// The record with each of its five line values in range (the default's where it is not).
ConfigRecord LineValuesInRange(const ConfigRecord& record);
// The port and the driver's line for the record: each stored index to its choice's value.
ConfiguredLine TranslateLineSettings(const ConfigRecord& record);
