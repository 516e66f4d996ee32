// The built-in help pages: twenty pages of lines at fixed screen places, each naming the page
// that PgDn leads to. The help viewer draws them; nothing here touches the screen.
#pragma once

#include <cstdint>
#include <span>

// A help page number, 1 to 20: the first page that F1 shows at a place of the program.
using HelpContext = std::uint8_t;

constexpr HelpContext kHelpPageCount = 20;

enum class HelpStyle : std::uint8_t {
  Heading,   // in HelpHeading
  Text,      // in HelpText
  Emphasis,  // in HelpHighlight
  Marked,    // HelpText, with the parts between two "~" in HelpHighlight
};

// One line of a page, written at (column, row) of the screen.
struct HelpLine {
  int row;
  int column;
  HelpStyle style;
  const char* text;
};

struct HelpPage {
  std::span<const HelpLine> lines;
  HelpContext next;  // 0: the chain ends here
};

// Page 1 to 20; any other number gives page 1.
const HelpPage& HelpPageFor(HelpContext page);
