/*
 * Writes each hint at one fixed width, so its blanks cover a longer hint shown before.
 */
#include "help/hints.h"

#include "screen/colour_scheme.h"
#include "screen/video.h"

namespace {
constexpr std::size_t kHintWidth = 70;
}  // namespace

void ShowHint(const std::string& text) {
  std::string line = text.substr(0, kHintWidth - 1) + ".";
  line.resize(kHintWidth, ' ');
  WriteAt(line, 11, 25, Scheme.HintText);
}
