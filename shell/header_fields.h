// The dump header's text fields as the shell commands print them: each with the name it is
// printed under and its text in UTF-8 (the header holds code page 437), in the order the
// header holds them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "link/dump_file.h"

struct HeaderField {
  std::string_view name;      // as text output labels it: "serial number"
  std::string_view jsonName;  // as --json names it: "serialNumber"
  std::string text;           // UTF-8
};

std::array<HeaderField, 5> HeaderFields(const DumpHeader& header);

// Code-page-437 text in UTF-8, each character as the glyph the PC shows for it.
std::string Cp437ToUtf8(std::string_view text);
