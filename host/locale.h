// The locale seam: how the user's country writes dates and times, read from the C library's
// LC_TIME (the date order and separator from its date format, the clock and the time
// separator from its time format). Tests put fixed values in its place.
#pragma once

#include <string>

namespace host {

struct CountrySettings {
  int dateFormat = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char dateSeparator = '/';
  char timeSeparator = ':';
  int timeFormat = 0;  // 0 12-hour clock with am/pm, 1 24-hour clock
};

// The settings the locale's date format (such as "%d.%m.%Y") and time format (such as
// "%H:%M:%S" or "%I:%M:%S %p") stand for.
CountrySettings CountryFromFormats(const std::string& dateFormat, const std::string& timeFormat);

// The user's settings, or the ones a test put in place.
CountrySettings CountryFromLocale();
void UseCountry(const CountrySettings& settings);

}  // namespace host
