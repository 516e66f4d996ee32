/*
 * Tests how DOS-style country settings are derived from strftime formats: each row pairs a
 * locale's date and time format with the expected order, separators and clock.
 */
#include "host/locale.h"

#include <gtest/gtest.h>

namespace {

// dateFormat is 0 for month first, 1 for day first and 2 for year first; timeFormat is 1 for a
// 24-hour clock. Separators that do not fit one char become '/' and ':'.
struct FormatCase {
  const char* date;
  const char* time;
  int dateFormat;
  char dateSeparator;
  char timeSeparator;
  int timeFormat;
};

// Formats as the C library's locales give them.
constexpr FormatCase kFormats[] = {
    {"%m/%d/%y", "%H:%M:%S", 0, '/', ':', 1},  // C
    {"%m/%d/%Y", "%r", 0, '/', ':', 0},        // en_US
    {"%d.%m.%Y", "%T", 1, '.', ':', 1},        // de_DE
    {"%d/%m/%Y", "%T", 1, '/', ':', 1},        // en_GB
    {"%Y-%m-%d", "%H:%M:%S", 2, '-', ':', 1},  // sv_SE
    {"%F", "%I.%M.%S %p", 2, '-', '.', 0},     // shorthand forms
    {"%D", "%l:%M:%S %p", 0, '/', ':', 0},
    {"%Y年%m月%d日", "%H時%M分%S秒", 2, '/', ':', 1},  // multi-byte separators
};

TEST(CountryFromFormats, ReadsOrderSeparatorsAndClock) {
  for (const FormatCase& row : kFormats) {
    SCOPED_TRACE(std::string(row.date) + " / " + row.time);
    const host::CountrySettings settings = host::CountryFromFormats(row.date, row.time);
    EXPECT_EQ(settings.dateFormat, row.dateFormat);
    EXPECT_EQ(settings.dateSeparator, row.dateSeparator);
    EXPECT_EQ(settings.timeSeparator, row.timeSeparator);
    EXPECT_EQ(settings.timeFormat, row.timeFormat);
  }
}

}  // namespace
