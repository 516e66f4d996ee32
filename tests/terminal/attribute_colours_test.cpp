#include "terminal/attribute_colours.h"

#include <gtest/gtest.h>

namespace {

using terminal::CellLook;

struct LookCase {
  std::uint8_t attribute;
  int colours;
  CellLook look;  // foreground, background, bold, blink, reverse, blank
};

TEST(AttributeColours, PcColoursInTheTerminalsOrder) {
  // PC 0-7 black, blue, green, cyan, red, magenta, brown, grey; terminal 0-7 black, red,
  // green, yellow, blue, magenta, cyan, white.
  constexpr int kExpected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(terminal::TerminalColour(pc), kExpected[pc]) << pc;
}

TEST(AttributeColours, LooksOnEachKindOfTerminal) {
  const LookCase cases[] = {
      {0x07, 16, {7, 0, false, false, false, false}},   // light grey on black
      {0x0F, 16, {15, 0, false, false, false, false}},  // bright white
      {0x1E, 16, {11, 4, false, false, false, false}},  // yellow on blue
      {0x4F, 16, {15, 1, false, false, false, false}},  // white on red
      {0x71, 16, {4, 7, false, false, false, false}},   // blue on light grey
      {0x3E, 16, {11, 6, false, false, false, false}},  // yellow on cyan
      {0x9F, 16, {15, 4, false, true, false, false}},   // blinking white on blue
      {0x1E, 8, {3, 4, true, false, false, false}},     // bright as bold
      {0x74, 8, {1, 7, false, false, false, false}},    // red on light grey
      {0x07, 0, {-1, -1, false, false, false, false}},  // monochrome normal
      {0x0F, 0, {-1, -1, true, false, false, false}},   // bold
      {0x70, 0, {-1, -1, false, false, true, false}},   // reverse
      {0x1E, 0, {-1, -1, true, false, true, false}},    // a colour scheme value
      {0x87, 0, {-1, -1, false, true, false, false}},
      {0x00, 0, {-1, -1, false, false, false, true}},  // black on black hides the character
  };
  for (const LookCase& row : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(row.attribute) << " on " << std::dec
                                    << row.colours << " colours");
    const CellLook look = terminal::LookOf(row.attribute, row.colours);
    EXPECT_EQ(look.foreground, row.look.foreground);
    EXPECT_EQ(look.background, row.look.background);
    EXPECT_EQ(look.bold, row.look.bold);
    EXPECT_EQ(look.blink, row.look.blink);
    EXPECT_EQ(look.reverse, row.look.reverse);
    EXPECT_EQ(look.blank, row.look.blank);
  }
}

}  // namespace
