/*
 * Checks how the line values of a configuration record become serial port settings. One test
 * translates whole records and compares the port and the line parameters; the other checks the
 * function that replaces unusable values in a copy of the record and keeps the rest.
 */
#include "config/line_settings.h"

#include <gtest/gtest.h>

#include "tests/support/line_settings_print.h"

namespace {

using host::Parity;

ConfigRecord Line(std::uint8_t port, std::uint8_t baud, std::uint8_t parity,
                  std::uint8_t wordLength, std::uint8_t stopBits) {
  ConfigRecord record = DefaultConfigRecord();
  record.serialPort = port;
  record.baudRateIndex = baud;
  record.parityIndex = parity;
  record.wordLengthIndex = wordLength;
  record.stopBits = stopBits;
  return record;
}

struct TranslationCase {
  ConfigRecord record;
  ConfiguredLine expected;
};

TEST(LineSettingsTest, TranslatesEachValueAndTakesTheDefaultForOneOutOfRange) {
  // The second row holds the highest valid value of each field, and 5, 6, 4, 3, 3 lies one beyond
  // each. A value out of range takes the default, so parity falls back to odd, index 2, and not to
  // the first index.
  const TranslationCase cases[] = {
      {Line(1, 1, 1, 1, 1),
       {.port = 1, .line = {.baud = 9600, .dataBits = 7, .parity = Parity::None, .stopBits = 1}}},
      {Line(4, 5, 3, 2, 2),
       {.port = 4, .line = {.baud = 600, .dataBits = 8, .parity = Parity::Even, .stopBits = 2}}},
      {Line(2, 3, 2, 1, 1),
       {.port = 2, .line = {.baud = 2400, .dataBits = 7, .parity = Parity::Odd, .stopBits = 1}}},
      // A file of zero bytes passes its check byte: every value is the default's.
      {Line(0, 0, 0, 0, 0),
       {.port = 1, .line = {.baud = 9600, .dataBits = 7, .parity = Parity::Odd, .stopBits = 1}}},
      {Line(5, 6, 4, 3, 3),
       {.port = 1, .line = {.baud = 9600, .dataBits = 7, .parity = Parity::Odd, .stopBits = 1}}},
      {Line(255, 255, 255, 255, 255),
       {.port = 1, .line = {.baud = 9600, .dataBits = 7, .parity = Parity::Odd, .stopBits = 1}}},
  };
  for (const TranslationCase& row : cases) {
    const ConfiguredLine configured = TranslateLineSettings(row.record);
    // The casts make the values print as numbers; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << "port " << int(row.record.serialPort) << " baud index "
                                    << int(row.record.baudRateIndex));
    EXPECT_EQ(configured.port, row.expected.port);
    EXPECT_EQ(configured.line, row.expected.line);
  }
}

// Parity 9 becomes 2, the default; clamping it to the range would give 3.
TEST(LineSettingsTest, ValuesInRangeKeepTheRestOfTheRecord) {
  ConfigRecord record = Line(0, 2, 9, 2, 0);
  record.dumpPath.Set("/srv/dumps");
  const ConfigRecord line = LineValuesInRange(record);
  EXPECT_EQ(line.serialPort, 1);
  EXPECT_EQ(line.baudRateIndex, 2);
  EXPECT_EQ(line.parityIndex, 2);
  EXPECT_EQ(line.wordLengthIndex, 2);
  EXPECT_EQ(line.stopBits, 1);
  EXPECT_EQ(line.dumpPath.Get(), "/srv/dumps");
}

}  // namespace
