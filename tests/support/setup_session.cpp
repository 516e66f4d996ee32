/*
 * Drives the Setup dialog by waiting for a text that shows where the program is before typing the
 * next key, and gives up with false as soon as one wait fails.
 */
#include "tests/support/setup_session.h"

#include "tests/support/kavella_session.h"

namespace e2e {
namespace {

// The selection mark, character 7, as the terminal shows it.
constexpr std::string_view kMark = "•";

}  // namespace

bool OpenSetup(VtermHarness& terminal) {
  if (!PassBanner(terminal) || !terminal.WaitForText(kMainMenuHint)) return false;
  terminal.Type("s");
  return terminal.WaitForText(kPathHint);
}

// For row 8 the mark must be there and absent from rows 7, 9 and 10 in the same check.
bool MarkedOnRow(VtermHarness& terminal, int row) {
  return terminal.WaitUntil([&] {
    for (int port = kCom1Row; port <= kCom1Row + 3; ++port) {
      if ((terminal.Text(36, port, 1) == kMark) != (port == row)) return false;
    }
    return true;
  });
}

bool QuitFromSetupItem(VtermHarness& terminal) {
  if (!terminal.WaitForText(kSetupHint)) return false;
  terminal.Type(key::kEsc);
  if (!terminal.WaitForText(kQuitMenuAbout)) return false;
  terminal.Type("y");
  return terminal.WaitForExit().ExitedWith(0);
}

}  // namespace e2e
