/*
 * Works out the date order, separators and clock from strftime-style formats. CountryFromLocale
 * returns the settings UseCountry has stored in the host state, if there are some, and otherwise
 * passes the locale's two formats to CountryFromFormats. That expands shorthand first, so the
 * searches after it need to know only the plain fields, then compares field positions and takes
 * the character behind a field as separator.
 */
#include "host/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <optional>

#include "host/host_state.h"

namespace host {
namespace {

std::optional<CountrySettings>& Fixed() { return TheHostState().country; }

// The shorthand conversions spelled out, so that only %d %m %y %Y %H %I %M are left.
std::string Expand(const std::string& format) {
  std::string expanded;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      expanded += format[i];
      continue;
    }
    char conversion = format[++i];
    if (conversion == 'E' || conversion == 'O') {  // alternative forms of the same field
      // A format that ends in the modifier loses it; "%Ey" becomes "%y".
      if (i + 1 == format.size()) break;
      conversion = format[++i];
    }
    switch (conversion) {
      case 'D':
        expanded += "%m/%d/%y";
        break;
      case 'F':
        expanded += "%Y-%m-%d";
        break;
      case 'T':
        expanded += "%H:%M:%S";
        break;
      case 'R':
        expanded += "%H:%M";
        break;
      case 'r':
        expanded += "%I:%M:%S %p";
        break;
      case 'k':
        expanded += "%H";
        break;
      case 'l':
        expanded += "%I";
        break;
      case 'e':
        expanded += "%d";
        break;
      default:
        expanded += '%';
        expanded += conversion;
    }
  }
  return expanded;
}

// The character that follows the first field of the given kinds, when it is a plain ASCII
// character (a multi-byte separator has no single code-page-437 character).
char SeparatorAfter(const std::string& format, const std::string& fields, char fallback) {
  for (std::size_t i = 0; i + 2 < format.size(); ++i) {
    if (format[i] == '%' && fields.find(format[i + 1]) != std::string::npos) {
      const auto next = static_cast<unsigned char>(format[i + 2]);
      // The first matching field decides: "%d.%m.%Y" gives '.', while a space or another field
      // right behind it gives the fallback.
      return next != '%' && next > ' ' && next < 0x7F ? format[i + 2] : fallback;
    }
  }
  return fallback;
}

}  // namespace

CountrySettings CountryFromFormats(const std::string& dateFormat, const std::string& timeFormat) {
  const std::string date = Expand(dateFormat);
  const std::string time = Expand(timeFormat);
  CountrySettings settings;
  const auto day = date.find("%d");
  const auto month = date.find("%m");
  // npos is the largest value, so the minimum is whichever year form is present.
  const auto year = std::min(date.find("%y"), date.find("%Y"));
  if (day != std::string::npos && month != std::string::npos) {
    // "%Y-%m-%d" has the year at 0, month at 3 and day at 6, hence 2. Without a day or month the
    // default order stays.
    if (year != std::string::npos && year < month && year < day) {
      settings.dateFormat = 2;
    } else {
      settings.dateFormat = day < month ? 1 : 0;
    }
  }
  settings.dateSeparator = SeparatorAfter(date, "dmyY", '/');
  settings.timeSeparator = SeparatorAfter(time, "HI", ':');
  settings.timeFormat = time.find("%I") != std::string::npos ? 0 : 1;
  return settings;
}

CountrySettings CountryFromLocale() {
  if (Fixed()) return *Fixed();
  // Until this call the C library answers for the "C" locale, not the user's LC_TIME.
  setlocale(LC_TIME, "");
  return CountryFromFormats(nl_langinfo(D_FMT), nl_langinfo(T_FMT));
}

void UseCountry(const CountrySettings& settings) { Fixed() = settings; }

}  // namespace host
