/*
 * Turns the indexes stored in a configuration record into the port and line values for the driver.
 * TranslateLineSettings has LineValuesInRange replace each index outside its table before it looks
 * any value up, so ValueAt makes no check of its own.
 */
#include "config/line_settings.h"

namespace {

template <typename Value, std::size_t N>
std::uint8_t InRange(std::uint8_t index, const std::array<LineChoice<Value>, N>&,
                     std::uint8_t fallback) {
  // Of the five baud rates 5 stays 5, while 0 and 6 give the fallback.
  return index >= 1 && index <= N ? index : fallback;
}

// The value of the choice at an index that is in range.
template <typename Value, std::size_t N>
Value ValueAt(const std::array<LineChoice<Value>, N>& choices, std::uint8_t index) {
  // Index 1 is element 0; an index of 0 would wrap round to a subscript far past the table.
  return choices[index - 1u].value;
}

}  // namespace

ConfigRecord LineValuesInRange(const ConfigRecord& record) {
  const ConfigRecord defaults = DefaultConfigRecord();
  ConfigRecord result = record;
  result.serialPort = InRange(record.serialPort, kPortChoices, defaults.serialPort);
  result.baudRateIndex = InRange(record.baudRateIndex, kBaudRateChoices, defaults.baudRateIndex);
  result.parityIndex = InRange(record.parityIndex, kParityChoices, defaults.parityIndex);
  result.wordLengthIndex =
      InRange(record.wordLengthIndex, kDataBitsChoices, defaults.wordLengthIndex);
  result.stopBits = InRange(record.stopBits, kStopBitsChoices, defaults.stopBits);
  return result;
}

ConfiguredLine TranslateLineSettings(const ConfigRecord& record) {
  const ConfigRecord line = LineValuesInRange(record);
  return {.port = ValueAt(kPortChoices, line.serialPort),
          .line = {.baud = ValueAt(kBaudRateChoices, line.baudRateIndex),
                   .dataBits = ValueAt(kDataBitsChoices, line.wordLengthIndex),
                   .parity = ValueAt(kParityChoices, line.parityIndex),
                   .stopBits = ValueAt(kStopBitsChoices, line.stopBits)}};
}
