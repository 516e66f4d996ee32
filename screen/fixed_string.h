// A text field of fixed capacity as the configuration file and the dump header store it: a
// length byte, then Capacity character bytes (those past the length are zero when the
// program wrote the field).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "screen/text.h"

template <std::size_t Capacity>
struct FixedString {
  std::uint8_t length = 0;
  std::array<char, Capacity> chars{};

  // The stored text; a length byte above the capacity counts as the capacity, so that a
  // damaged field never yields more than it holds.
  ShortString Get() const {
    return ShortString(chars.data(), std::min<std::size_t>(length, Capacity));
  }
  // Stores text cut to the capacity and zeroes the bytes past it.
  void Set(const ShortString& text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    chars.fill(0);
    std::copy_n(text.begin(), length, chars.begin());
  }
};
