// ShortString: the program's text, at most 255 code-page-437 characters. Every layer's texts
// are this one type: the screen's text utilities build them and the serial driver sends them.
#pragma once

#include <cstddef>
#include <string>

using ShortString = std::string;

constexpr std::size_t kShortStringCapacity = 255;
