// The configuration record: where dump files live, the defaults that label a new dump file
// and the serial line. Its 150 bytes are exactly the image of the file KAVELLA.CFG.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "text/check_byte.h"
#include "text/fixed_string.h"
#include "text/text.h"

struct ConfigRecord {
  std::array<std::uint8_t, 31> signature;
  std::array<std::uint8_t, 2> version;  // little-endian
  FixedString<79> dumpPath;
  FixedString<8> defaultDumpFilename;
  FixedString<10> defaultEcrModel;
  FixedString<10> defaultSerialNumber;
  std::uint8_t serialPort;       // 1-4: COM1-COM4
  std::uint8_t baudRateIndex;    // 1-5: 9600, 4800, 2400, 1200, 600
  std::uint8_t parityIndex;      // 1 none, 2 odd, 3 even
  std::uint8_t wordLengthIndex;  // data bits = index + 6
  std::uint8_t stopBits;         // 1 or 2
  std::uint8_t checkByte;        // set only when the record is saved
};

static_assert(sizeof(ConfigRecord) == 150, "the record is the file's byte image");
static_assert(std::is_trivially_copyable_v<ConfigRecord>, "the file is read into it as bytes");

constexpr std::size_t kConfigRecordSize = sizeof(ConfigRecord);

// The built-in defaults: COM1, 9600 baud, odd parity, 7 data bits, 1 stop bit, filename
// "KAVELLA", model "ER-".
ConfigRecord DefaultConfigRecord();

// The program's configuration, built-in defaults until LoadConfiguration or Setup replace it.
ConfigRecord& Configuration();

// The check byte that the record's bytes 0 to 148 call for.
std::uint8_t RecordCheckByte(const ConfigRecord& record);

// Path without the path separators ("/" on this host) at its end.
std::string StripTrailingBackslashes(const std::string& path);
