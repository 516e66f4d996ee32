/*
 * Builds each character set on the first call of its function and hands out a reference to that
 * one static object, so later calls cost no rebuilding; the sets are put together from inclusive
 * ranges and listed characters.
 */
#include "dialogs/allowed_chars.h"

#include <string_view>

namespace {

CharSet Range(unsigned first, unsigned last) {
  CharSet set;
  for (unsigned c = first; c <= last; ++c) set.set(c);
  return set;
}

CharSet Of(std::string_view characters) {
  CharSet set;
  // Without the cast a character above 7Fh could be negative and turn into a huge index.
  for (const char c : characters) set.set(static_cast<unsigned char>(c));
  return set;
}

CharSet MakeFileNameChars() {
  CharSet set = Range(0x21, 0x7F);
  for (const char c : std::string_view("\"*+,./:;<=>?[\\]|"))
    set.reset(static_cast<unsigned char>(c));
  return set;
}

}  // namespace

const CharSet& PrintableChars() {
  static const CharSet set = Range(0x20, 0x7F);
  return set;
}

const CharSet& FileNameChars() {
  static const CharSet set = MakeFileNameChars();
  return set;
}

const CharSet& PathChars() {
  static const CharSet set = FileNameChars() | Of(".:\\/");
  return set;
}

const CharSet& DateChars() {
  static const CharSet set = Range('0', '9') | Of("-");
  return set;
}

const CharSet& SerialChars() {
  static const CharSet set = Range('0', '9') | Of("XYxy");
  return set;
}
