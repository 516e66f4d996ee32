#include "tests/support/kavella_session.h"

#include <chrono>
#include <string>

namespace e2e {

LaunchOptions ProgramIn(const ProgramCopy& program) {
  LaunchOptions options;
  options.program = program.Path();
  return options;
}

bool PassBanner(VtermHarness& terminal) {
  if (!terminal.WaitForText(kBannerTitle)) return false;
  // A key in the banner's first quarter is dropped, so one is typed until one ends it; the
  // interval leaves the program time to react before another key could reach what follows.
  return terminal.TypeUntil(
      key::kF10, [&] { return terminal.ScreenContains(kMainMenuHint) || terminal.OutputEnded(); },
      std::chrono::milliseconds(1000));
}

bool PassBanner(TmuxSession& session) {
  const std::string title(kBannerTitle);
  if (!session.WaitForText(title)) return false;
  const std::string menu(kMainMenuHint);
  for (int attempt = 0; attempt < 15; ++attempt) {
    if (!session.SendKeys({"F10"})) return false;
    const auto menuShown = [&](const std::string& screen) {
      return screen.find(menu) != std::string::npos;
    };
    if (session.WaitUntil(menuShown, std::chrono::seconds(1))) return true;
  }
  return false;
}

bool QuitFromMainMenu(VtermHarness& terminal) {
  if (!terminal.WaitForText(kMainMenuHint)) return false;
  terminal.Type(key::kEsc);
  if (!terminal.WaitForText(kQuitMenuAbout)) return false;
  terminal.Type("y");
  return true;
}

}  // namespace e2e
