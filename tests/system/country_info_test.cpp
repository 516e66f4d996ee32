/*
 * Compares the lines and dates formatted for a country, and the padding helper, with expected
 * strings written out in full. Each table row sets its country through the fixture before it
 * formats, so the order of rows does not matter.
 */
#include "system/country_info.h"

#include <gtest/gtest.h>

#include "host/locale.h"
#include "tests/support/screen_fixture.h"

namespace {

class CountryInfoTest : public ScreenTest {
 protected:
  void UseCountry(int dateFormat, char dateSeparator, char timeSeparator, int timeFormat) {
    host::UseCountry({dateFormat, dateSeparator, timeSeparator, timeFormat});
    CreateCountryInfo();
  }
};

// The date is fixed at 21 March 1994: day, month and year all differ, so a wrong order shows in
// the text.
host::SearchRecord Entry(const char* name, int hour, int minute) {
  return {.time = {.year = 1994, .month = 3, .day = 21, .hour = hour, .minute = minute},
          .size = 144,
          .name = name};
}

// With time format 0, 14:05 reads 2:05pm, noon 12:00pm and half past midnight 0:30am; format 1
// gives 14:05.
TEST_F(CountryInfoTest, FormatDumpEntryFollowsTheCountry) {
  const struct {
    int dateFormat;
    char dateSeparator;
    int timeFormat;
    const char* name;
    int hour, minute;
    const char* line;
  } rows[] = {
      {0, '-', 0, "KAVELLA.DMP", 14, 5, "KAVELLA  DMP       2:05pm      03-21-94"},
      {1, '.', 1, "KAVELLA.DMP", 14, 5, "KAVELLA  DMP       14:05       21.03.94"},
      {2, '-', 0, "KAVELLA.DMP", 0, 30, "KAVELLA  DMP       0:30am      94-03-21"},
      {0, '-', 0, "KAVELLA.DMP", 12, 0, "KAVELLA  DMP      12:00pm      03-21-94"},
      {0, '-', 0, "KAVELLA.DMP", 13, 0, "KAVELLA  DMP       1:00pm      03-21-94"},
      {0, '-', 0, "NOEXT", 9, 41, "NOEXT              9:41am      03-21-94"},
      // A long name keeps the line at its 39 columns.
      {0, '-', 0, "monthly-backup.dmp", 9, 41, "mon...up dmp       9:41am      03-21-94"},
      // The system's UTF-8 names show as their characters, and are cut in characters.
      {0, '-', 0, "\xC3\x84\xC3\x96\xC3\x9C.DMP", 9, 41,
       "\x8E\x99\x9A      DMP       9:41am      03-21-94"},
      {0, '-', 0,
       "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xE2\x82\xAC.dmp", 9, 41,
       "\x84\x84\x84...\x84? dmp       9:41am      03-21-94"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    UseCountry(row.dateFormat, row.dateSeparator, ':', row.timeFormat);
    const std::string line = FormatDumpEntry(Entry(row.name, row.hour, row.minute));
    EXPECT_EQ(line, row.line);
    // size() counts bytes, so 39 also shows that each UTF-8 character became a single byte: C3h
    // 84h turns into 8Eh, and the euro sign into '?'.
    EXPECT_EQ(line.size(), 39u);
  }
  // A record of zeros (no file under the bar) still reads as a line of its width.
  EXPECT_EQ(FormatDumpEntry(host::SearchRecord{}).size(), 39u);
}

TEST_F(CountryInfoTest, TodayTextHasAFourDigitYearInTheCountrysOrder) {
  // A month and a day of one digit make the leading zeros part of the test.
  clock.SetToday({1994, 1, 5});
  const struct {
    int dateFormat;
    char separator;
    const char* text;
  } rows[] = {{0, '-', "01-05-1994"}, {1, '.', "05.01.1994"}, {2, '/', "1994/01/05"}};
  for (const auto& row : rows) {
    UseCountry(row.dateFormat, row.separator, ':', 1);
    EXPECT_EQ(TodayText(), row.text);
  }
}

// The width is a minimum: a longer text is not cut.
TEST(PadRight, FillsToTheWidthAndLeavesLongerTextsAlone) {
  EXPECT_EQ(PadRight("AB", 4), "AB  ");
  EXPECT_EQ(PadRight("ABCDE", 4), "ABCDE");
  EXPECT_EQ(PadRight("", 0), "");
}

}  // namespace
