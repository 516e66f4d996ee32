// The mutable state of the operating system's services in one place: the country information
// kept for the run.
#pragma once

#include <optional>

#include "system/country_info.h"

struct SystemState {
  std::optional<CountryInfo> country;
};

SystemState& TheSystemState();
// A fresh start: no country information.
void ResetSystemState();
