#include "shell/header_fields.h"

#include <cstdint>

#include "terminal/cp437.h"

std::array<HeaderField, 5> HeaderFields(const DumpHeader& header) {
  return {{
      {"model", "model", Cp437ToUtf8(header.EcrModel.Get())},
      {"serial number", "serialNumber", Cp437ToUtf8(header.SerialNumber.Get())},
      {"date", "date", Cp437ToUtf8(header.UploadDate.Get())},
      {"notes 1", "notes1", Cp437ToUtf8(header.NotesLine1.Get())},
      {"notes 2", "notes2", Cp437ToUtf8(header.NotesLine2.Get())},
  }};
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const char ch : text) {
    terminal::AppendUtf8(utf8, terminal::Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
  }
  return utf8;
}
