#include "screen/screen_state.h"

#include "screen/sound.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace {
ScreenState state;
}  // namespace

// Bound to the state at constant initialization, so usable from the start of the program.
ColourScheme& Scheme = state.scheme;
bool& SoundEffects = state.soundEffects;

ScreenState& TheScreenState() { return state; }

void ResetScreenState() {
  DiscardWindows();
  DiscardSavedScreens();
  state = ScreenState{};
}
