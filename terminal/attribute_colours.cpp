#include "terminal/attribute_colours.h"

namespace terminal {
namespace {

// PC order black, blue, green, cyan, red, magenta, brown, light grey; the terminal's order is
// black, red, green, yellow, blue, magenta, cyan, white.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int TerminalColour(int pcColour) { return kTerminalColour[pcColour & 7]; }

CellLook LookOf(std::uint8_t attribute, int colours) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  CellLook look;
  look.blink = (attribute & 0x80) != 0;
  const bool bright = (foreground & 8) != 0;
  if (colours <= 0) {
    look.reverse = background != 0;
    look.bold = bright;
    look.blank = foreground == 0 && background == 0;
    return look;
  }
  look.background = TerminalColour(background);
  look.foreground = TerminalColour(foreground);
  if (bright) {
    if (colours >= 16) {
      look.foreground += 8;
    } else {
      look.bold = true;
    }
  }
  return look;
}

}  // namespace terminal
