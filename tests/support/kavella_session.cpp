#include "tests/support/kavella_session.h"

namespace e2e {

bool PassBanner(VtermHarness& terminal) {
  if (!terminal.WaitForText(kBannerTitle)) return false;
  // A key in the banner's first quarter is dropped, so one is typed until one ends it; the
  // interval leaves the program time to react before another key could reach what follows.
  return terminal.TypeUntil(
      key::kF10, [&] { return !terminal.ScreenContains(kBannerTitle); },
      std::chrono::milliseconds(1000));
}

bool QuitFromMainMenu(VtermHarness& terminal) {
  if (!terminal.WaitForText(kMainMenuHint)) return false;
  terminal.Type(key::kEsc);
  if (!terminal.WaitForText(kQuitMenuAbout)) return false;
  terminal.Type("y");
  return true;
}

}  // namespace e2e
