// The screen fixture starts every test from each layer's fresh state, so that no test inherits
// a menu, a window, a configuration or a dump file name from the one before.
#include <gtest/gtest.h>

#include "config/config_record.h"
#include "controls/menu.h"
#include "host/command_line.h"
#include "host/host_state.h"
#include "host/key_queue.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "screen/colour_scheme.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "tests/support/screen_fixture.h"

namespace {

class LayerStateTest : public ScreenTest {};

void NoExitProcedure() {}

TEST_F(LayerStateTest, TheNextTestFindsEveryLayerFresh) {
  // Everything a test could leave behind, in each layer.
  char name[] = "kavella";
  char option[] = "/S";
  char* argv[] = {name, option};
  host::SetCommandLine(2, argv);
  host::SetExitProcedures({NoExitProcedure});
  host::TypeAhead().Push('x');
  WriteAt("left over", 1, 1, 0x1F);
  SaveCells(1, 1, 10);
  SaveRect({1, 1, 4, 4});
  OpenWindow({10, 5, 20, 8}, {.fillAttr = 0x1F, .frameSet = 1, .frameAttr = 0x1F});
  Scheme = kMonochromeScheme;
  SoundEffects = true;
  CreateMenu(
      {.kind = MenuKind::Bar,
       .colours = {.normal = 1, .hot = 2, .selected = 3, .selectedHot = 4, .description = 5}});
  CreateMenu(
      {.kind = MenuKind::Box,
       .colours = {.normal = 1, .hot = 2, .selected = 3, .selectedHot = 4, .description = 5}});
  Configuration().serialPort = 4;

  TearDown();
  SetUp();

  EXPECT_EQ(host::CommandTail(), "");
  EXPECT_EQ(host::TheHostState().exitProcedures, decltype(host::HostState::exitProcedures){});
  EXPECT_TRUE(host::TypeAhead().Empty());
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(AttrAt(1, 1), 0x07);
  EXPECT_EQ(CellStackSize(), 0u);
  EXPECT_EQ(RectStackSize(), 0u);
  EXPECT_EQ(WindowStackSize(), 0u);
  EXPECT_EQ(Scheme, kColourScheme);
  EXPECT_FALSE(SoundEffects);
  EXPECT_EQ(CurrentMenu(), nullptr);
  EXPECT_EQ(Configuration().serialPort, DefaultConfigRecord().serialPort);
  // The fixture's own seams are back in place.
  EXPECT_EQ(&host::TheTerminal(), &terminal);
  EXPECT_EQ(&host::TheClock(), &clock);
}

}  // namespace
