// The check byte that guards the configuration file and every data block of the link: the
// byte that makes an 8-bit sum zero.
#pragma once

#include <cstddef>
#include <cstdint>

// The byte that makes the 8-bit sum of the count bytes plus itself zero.
std::uint8_t CheckByte(const std::uint8_t* block, std::size_t count);
