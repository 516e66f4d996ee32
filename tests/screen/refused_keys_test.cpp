// Keys the terminal refused while the screen could not be seen: the keyboard never hands them
// on, and answers them with the refusal sound as the sound rules allow.
#include <gtest/gtest.h>

#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

using RefusedKeysTest = ScreenTest;

TEST_F(RefusedKeysTest, AreNeverReadAndSoundTheRefusal) {
  struct Case {
    const char* name;
    bool soundEffects;
    bool speaker;
    int bells;
    std::size_t tones;  // the refusal's 51 steps and the silence after them
  } cases[] = {
      {.name = "sound off", .soundEffects = false, .speaker = true, .bells = 0, .tones = 0},
      {.name = "bell", .soundEffects = true, .speaker = false, .bells = 1, .tones = 0},
      {.name = "speaker", .soundEffects = true, .speaker = true, .bells = 0, .tones = 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::MemoryTerminal hidden(clock);
    host::UseTerminal(hidden);
    hidden.SetScreenHidden(true);
    hidden.SetSpeaker(c.speaker);
    SoundEffects = c.soundEffects;
    hidden.Type({kKeyEsc, 'y'});
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(hidden.bells(), c.bells);
    EXPECT_EQ(hidden.tones().size(), c.tones);
    // Once the screen is seen again, keys are read as ever, and nothing sounds.
    hidden.SetScreenHidden(false);
    hidden.Type({kKeyRight});
    EXPECT_EQ(ReadKeyCode(), kKeyRight);
    EXPECT_EQ(hidden.bells(), c.bells);
    EXPECT_EQ(hidden.tones().size(), c.tones);
  }
  host::UseTerminal(terminal);
}

TEST_F(RefusedKeysTest, AWaitForAKeyGoesOnAfterARefusal) {
  terminal.SetScreenHidden(true);
  SoundEffects = true;
  Type({kKeyEnter});
  clock.At(100, [this] { terminal.SetScreenHidden(false); });
  TypeAt(200, {'q'});
  EXPECT_EQ(WaitKey(), 'q');
  EXPECT_EQ(terminal.bells(), 1);
}

}  // namespace
