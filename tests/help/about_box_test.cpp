/*
 * Draws the About box over a patterned screen and checks its frame, texts and colours in the
 * picture taken before the scripted key, then that the cells underneath are back. A second test
 * types keys while the box is still being drawn and expects it to stay open. The two notice lines
 * are also tested apart from the box, down to a search of the running executable.
 */
#include "help/about_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "help/notice_lines.h"
#include "screen/colour_scheme.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

namespace {

class AboutBoxTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (int i = 0; i < host::kCells; ++i) {
      // Letters repeat after 26 cells and attributes after 253; these share no factor, so a pair
      // recurs only after 6578 cells, beyond the 2000 of an 80 by 25 screen.
      host::Video().cells[i] = {static_cast<std::uint8_t>('a' + i % 26),
                                static_cast<std::uint8_t>(i % 253)};
    }
  }
};

TEST_F(AboutBoxTest, ShowsTheBoxAndPutsTheWholeScreenBack) {
  const host::TextMemory before = host::Video();
  KeyScript script(clock, terminal, {{'k'}});
  ShowAbout();
  const host::TextMemory& box = script.Before(0);

  EXPECT_EQ(TextOf(box, 1, 1, 3), "\xC9\xCD\xCD");
  EXPECT_EQ(TextOf(box, 80, 1, 1), "\xBB");
  EXPECT_EQ(TextOf(box, 1, 25, 2), "\xC8\xCD");
  EXPECT_EQ(TextOf(box, 72, 25, 9), " About \xCD\xBC");
  EXPECT_EQ(AttrOf(box, 1, 1), Scheme.BannerWindow);
  EXPECT_EQ(AttrOf(box, 40, 12), Scheme.BannerWindow);
  EXPECT_EQ(AttrOf(box, 72, 25), Scheme.NoticeText);

  const std::string title = "Kavella System \xFE v1.10\xE1\xE7";
  // The one extra character must be a space, which shows that the text ends there.
  EXPECT_EQ(TextOf(box, 18, 4, static_cast<int>(title.size()) + 1), title + " ");
  EXPECT_EQ(AttrOf(box, 18, 4), Scheme.TitleText);
  const std::string first = "This system is offered AS IS without any warranty of any kind, either";
  const std::string last = "have been caused, directly or indirectly by this system.";
  EXPECT_EQ(TextOf(box, 5, 7, static_cast<int>(first.size()) + 1), first + " ");
  EXPECT_EQ(TextOf(box, 5, 17, static_cast<int>(last.size()) + 1), last + " ");
  EXPECT_EQ(TextOf(box, 5, 8, 75), std::string(75, ' '));
  EXPECT_EQ(AttrOf(box, 5, 11), Scheme.AboutText);
  EXPECT_EQ(TextOf(box, 10, 20, 62), FirstNoticeLine());
  EXPECT_EQ(AttrOf(box, 10, 20), Scheme.TitleText);
  EXPECT_EQ(TextOf(box, 12, 22, 58), SecondNoticeLine());
  EXPECT_EQ(AttrOf(box, 12, 22), Scheme.NoticeText);

  EXPECT_TRUE(host::Video().cells == before.cells);
}

TEST_F(AboutBoxTest, KeysTypedBeforeTheBoxIsCompleteDoNotDismissIt) {
  const std::uint64_t start = clock.NowMs();
  Type({'e'});
  TypeAt(100, {'f'});  // while the frame grows
  KeyScript script(clock, terminal, {{'k'}});
  ShowAbout();
  EXPECT_EQ(TextOf(script.Before(0), 72, 25, 7), " About ");
  // The box was thus still open one script step after the start, past both early keys.
  EXPECT_GE(clock.NowMs(), start + KeyScript::kStepMs);
}

TEST(NoticeLines, HaveTheirLengthsAndAreNotInTheProgramAsPlainText) {
  // The lines are checked by length and character range, not against their wording: a literal of
  // the text here could end up in this same executable, where the search below would find it.
  const std::string first = FirstNoticeLine();
  const std::string second = SecondNoticeLine();
  EXPECT_EQ(first.size(), 62u);
  EXPECT_EQ(second.size(), 58u);
  for (char ch : first + second) EXPECT_TRUE(ch >= ' ' && ch < 0x7F) << static_cast<int>(ch);
  std::ifstream program("/proc/self/exe", std::ios::binary);
  const std::string image{std::istreambuf_iterator<char>(program), {}};
  ASSERT_GT(image.size(), 0u);
  EXPECT_EQ(image.find(first.substr(0, 16)), std::string::npos);
  EXPECT_EQ(image.find(second.substr(0, 16)), std::string::npos);
}

}  // namespace
