// The DOS version that the start-up check reads. This system has no DOS, so there is none and
// the check passes; a test puts an old version in its place to see the refusal.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

struct DosVersion {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
};

// The version a test put in place; none on this system.
std::optional<DosVersion> DosVersionInPlace();
void OverrideDosVersion(std::optional<DosVersion> version);

}  // namespace host
