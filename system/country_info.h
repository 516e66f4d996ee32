// Dates and times the way the user's country writes them: the country information kept for
// the whole run, today's date for a new dump file's label, and the list line of a dump file.
#pragma once

#include <cstdint>

#include "host/directory_search.h"
#include "host/locale.h"
#include "text/text.h"

// The country's formats of dates and times; the four accessors give them as the values of
// DOS's country information.
struct CountryInfo {
  host::CountrySettings formats;

  // 0 month-day-year, 1 day-month-year, 2 year-month-day.
  std::uint16_t DateFormat() const;
  char DateSeparator() const;
  char TimeSeparator() const;
  // 0 12-hour clock with "am" and "pm", 1 24-hour clock.
  std::uint8_t TimeFormat() const;
};

// Fills the program's country information from the locale; ReleaseCountryInfo forgets it.
void CreateCountryInfo();
void ReleaseCountryInfo();
const CountryInfo& Country();

// Text followed by blanks up to width; a text of width characters or more stays unchanged.
std::string PadRight(const std::string& text, std::uint8_t width);

// Today's date with a four-digit year in the country's order, at most 10 characters.
std::string TodayText();

// The 39-character list line of a dump file: name, extension, time and date. A name longer
// than its columns is shortened with "..." so that the line keeps its width.
std::string FormatDumpEntry(const host::SearchRecord& entry);
