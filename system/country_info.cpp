/*
 * Keeps one set of the country's formats for the run and writes dates, times and dump file list
 * lines with it. TodayText and FormatDumpEntry both take the formats from Country, which reads the
 * locale if that has not been done yet, and share OrderedDate for the order of day, month and
 * year.
 */
#include "system/country_info.h"

#include <optional>
#include <string>

#include "host/locale.h"
#include "host/seams.h"
#include "system/system_state.h"
#include "terminal/utf8.h"

namespace {

std::optional<CountryInfo>& Kept() { return TheSystemState().country; }

std::string YearText(int year) { return std::to_string(year); }

// The year right-aligned in four characters (a directory's years have four digits).
std::string YearColumns(int year) {
  const std::string text = YearText(year);
  // A year of 987 becomes " 987". FormatDumpEntry cuts out the third and fourth characters, and
  // substr would throw on a one-digit year left unpadded.
  return text.size() >= 4 ? text : Spaces(static_cast<std::uint8_t>(4 - text.size())) + text;
}

// The date in the country's order from its three parts.
std::string OrderedDate(const CountryInfo& info, const std::string& year, int month, int day) {
  const std::string s(1, info.DateSeparator());
  const std::string m = TwoDigits(static_cast<std::uint8_t>(month));
  const std::string d = TwoDigits(static_cast<std::uint8_t>(day));
  switch (info.DateFormat()) {
    case 0:
      return m + s + d + s + year;
    case 1:
      return d + s + m + s + year;
    case 2:
      return year + s + m + s + d;
    default:
      return year;
  }
}

// Both branches fill 16 columns, the second as 9 + 7. The first dot splits the name: "REPORT.DMP"
// becomes "REPORT" with 3 blanks, then "DMP" with 4.
std::string NamePart(const std::string& name) {
  const auto dot = name.find('.');
  if (dot == std::string::npos) return PadRight(ShortenText(name, 15), 16);
  return PadRight(ShortenText(name.substr(0, dot), 8), 9) +
         PadRight(ShortenText(name.substr(dot + 1), 6), 7);
}

}  // namespace

std::uint16_t CountryInfo::DateFormat() const {
  return static_cast<std::uint16_t>(formats.dateFormat);
}
char CountryInfo::DateSeparator() const { return formats.dateSeparator; }
char CountryInfo::TimeSeparator() const { return formats.timeSeparator; }
std::uint8_t CountryInfo::TimeFormat() const {
  return static_cast<std::uint8_t>(formats.timeFormat);
}

void CreateCountryInfo() { Kept() = CountryInfo{.formats = host::CountryFromLocale()}; }

void ReleaseCountryInfo() { Kept().reset(); }

// A reference taken before ReleaseCountryInfo is no longer valid after it; the next call here
// reads the locale anew.
const CountryInfo& Country() {
  if (!Kept()) CreateCountryInfo();
  return *Kept();
}

std::string PadRight(const std::string& text, std::uint8_t width) {
  return text.size() >= width ? text
                              : text + Spaces(static_cast<std::uint8_t>(width - text.size()));
}

std::string TodayText() {
  const host::Date today = host::TheClock().Today();
  return OrderedDate(Country(), YearText(today.year), today.month, today.day).substr(0, 10);
}

std::string FormatDumpEntry(const host::SearchRecord& entry) {
  const CountryInfo& info = Country();
  const host::FileTime& time = entry.time;
  int hour = time.hour;

  std::string name = NamePart(terminal::NameForScreen(entry.name));
  const char* suffix = " ";
  if (info.TimeFormat() == 0) {
    suffix = hour < 12 ? "am" : "pm";
    if (hour > 12) hour -= 12;
  } else {
    // Makes up for the one-character suffix: 16 + 1 + 2 + 5 + 1 + 6 + 8 = 39 columns, as 16 + 2 +
    // 5 + 2 + 6 + 8 = 39 with "am" or "pm".
    name += ' ';
  }
  return name + "  " + TwoDigitsBlank(static_cast<std::uint8_t>(hour)) + info.TimeSeparator() +
         TwoDigits(static_cast<std::uint8_t>(time.minute)) + suffix + Spaces(6) +
         OrderedDate(info, YearColumns(time.year).substr(2, 2), time.month, time.day);
}
