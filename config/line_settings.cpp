#include "config/line_settings.h"

#include <array>

namespace {

constexpr std::array<long, 5> kBaudRates = {9600, 4800, 2400, 1200, 600};
constexpr std::array<host::Parity, 3> kParities = {host::Parity::None, host::Parity::Odd,
                                                   host::Parity::Even};

std::uint8_t InRange(std::uint8_t value, std::uint8_t last, std::uint8_t fallback) {
  return value >= 1 && value <= last ? value : fallback;
}

}  // namespace

ConfigRecord LineValuesInRange(const ConfigRecord& record) {
  const ConfigRecord defaults = DefaultConfigRecord();
  ConfigRecord result = record;
  result.serialPort = InRange(record.serialPort, 4, defaults.serialPort);
  result.baudRateIndex = InRange(record.baudRateIndex, kBaudRates.size(), defaults.baudRateIndex);
  result.parityIndex = InRange(record.parityIndex, kParities.size(), defaults.parityIndex);
  result.wordLengthIndex = InRange(record.wordLengthIndex, 2, defaults.wordLengthIndex);
  result.stopBits = InRange(record.stopBits, 2, defaults.stopBits);
  return result;
}

ConfiguredLine TranslateLineSettings(const ConfigRecord& record) {
  const ConfigRecord line = LineValuesInRange(record);
  return {.port = line.serialPort,
          .line = {.baud = kBaudRates[line.baudRateIndex - 1u],
                   .dataBits = static_cast<std::uint8_t>(line.wordLengthIndex + 6),
                   .parity = kParities[line.parityIndex - 1u],
                   .stopBits = line.stopBits}};
}
