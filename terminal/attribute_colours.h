// How a PC attribute byte (foreground 0-15, background 0-7, bit 7 blink) looks on a terminal
// with 16, 8 or no colours. Colour numbers are the terminal's (the curses order: red is 1,
// blue 4), not the PC's (blue 1, red 4).
#pragma once

#include <cstdint>

namespace terminal {

struct CellLook {
  int foreground = -1;  // terminal colour number; -1 on a terminal without colours
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool blank = false;  // the character is not shown (black on black without colours)
};

// The terminal colour (0-7) of a PC colour (0-7).
int TerminalColour(int pcColour);

// `colours` is the terminal's colour count: 16 or more shows bright foregrounds as colours
// 8-15, fewer as bold; 0 means no colours, where a background gives reverse video and a bright
// foreground bold (07h normal, 0Fh bold, 70h reverse).
CellLook LookOf(std::uint8_t attribute, int colours);

}  // namespace terminal
