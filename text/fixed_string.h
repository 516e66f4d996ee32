// A text field of fixed capacity as the configuration file and the dump header store it: a
// length byte, then Capacity character bytes (those past the length are zero when the
// program wrote the field).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "text/text.h"

template <std::size_t Capacity>
struct FixedString {
  std::uint8_t length = 0;
  std::array<char, Capacity> chars{};

  // The stored text; a length byte above the capacity counts as the capacity, so that a
  // damaged field never yields more than it holds, and the text ends at its first NUL, which
  // nothing the program writes holds and which would cut a file name built from it short.
  std::string Get() const {
    const auto stored = chars.begin() + std::min<std::size_t>(length, Capacity);
    return std::string(chars.begin(), std::find(chars.begin(), stored, '\0'));
  }
  // Stores text cut to the capacity and zeroes the bytes past it.
  void Set(const std::string& text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    chars.fill(0);
    std::copy_n(text.begin(), length, chars.begin());
  }
};
