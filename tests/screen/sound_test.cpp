/*
 * Plays the sound effects on a memory terminal that records pitches and bells, with virtual time
 * in place of real delays. The effects switch decides whether anything sounds at all. The speaker
 * then decides between a sweep, which closes with a tone of 0 for silence, and a bell, which only
 * the refusal rings.
 */
#include "screen/sound.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/screen_fixture.h"

namespace {

using SoundTest = ScreenTest;

const std::vector<std::function<void()>> kEffects = {SoundWindowOpen, SoundWindowClose,
                                                     SoundKeyClick, SoundRefuse};

TEST_F(SoundTest, SilentWhenSwitchedOff) {
  terminal.SetSpeaker(true);
  for (const auto& effect : kEffects) effect();
  EXPECT_TRUE(terminal.tones().empty());
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_EQ(clock.NowMs(), 0u);
}

TEST_F(SoundTest, SweepsOnASpeaker) {
  SoundEffects = true;
  terminal.SetSpeaker(true);
  struct Case {
    const char* name;
    std::function<void()> effect;
    unsigned first, last;
  } cases[] = {
      {"open", SoundWindowOpen, 500, 5000},
      {"close", SoundWindowClose, 5000, 500},
      {"click", SoundKeyClick, 800, 760},
      {"refuse", SoundRefuse, 850, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The terminal's record grows from case to case, so each case looks only at the tones its own
    // effect added.
    const std::size_t from = terminal.tones().size();
    c.effect();
    const std::vector<unsigned> tones(terminal.tones().begin() + static_cast<long>(from),
                                      terminal.tones().end());
    ASSERT_GE(tones.size(), 3u);
    EXPECT_EQ(tones.front(), c.first);
    EXPECT_EQ(tones[tones.size() - 2], c.last);
    EXPECT_EQ(tones.back(), 0u);
    // Stops short of the closing 0. A rising sweep must climb at every step; a falling one must
    // never climb.
    for (std::size_t i = 1; i + 1 < tones.size(); ++i) {
      EXPECT_EQ(tones[i] > tones[i - 1], c.last > c.first) << "step " << i;
    }
  }
  EXPECT_EQ(terminal.bells(), 0);
}

TEST_F(SoundTest, RefusalTakesAbout51Milliseconds) {
  SoundEffects = true;
  terminal.SetSpeaker(true);
  SoundRefuse();
  EXPECT_EQ(clock.NowMs(), 51u);
  // 51 pitches and the closing silence, which adds no time of its own.
  EXPECT_EQ(terminal.tones().size(), 52u);
}

TEST_F(SoundTest, WithoutASpeakerOnlyTheRefusalRingsTheBell) {
  SoundEffects = true;
  for (const auto& effect : kEffects) effect();
  EXPECT_TRUE(terminal.tones().empty());
  EXPECT_EQ(terminal.bells(), 1);
}

}  // namespace
