// The steps every end-to-end test of the program takes on a VtermHarness or in tmux: past the
// start-up banner (whose first seconds drop keys) and out through the quit menu.
#pragma once

#include <string_view>

#include "tests/support/program_copy.h"
#include "tests/support/tmux_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {

// The banner's title as the terminal shows it (CP437 FEh, E1h, E7h as Unicode).
inline constexpr std::string_view kBannerTitle = "Kavella ■ v1.10ßτ";
// The Upload item's description on the status line: the main menu is running.
inline constexpr std::string_view kMainMenuHint = "Transfer data from the cash register";
inline constexpr std::string_view kQuitMenuAbout = "About...";

// Options that start the copied program (in the harness's own working directory).
LaunchOptions ProgramIn(const ProgramCopy& program);

// Waits for the banner, then types F10 (which the main menu ignores) about once a second
// until what follows it shows: the main menu, or the end of a test entry that has no menu.
// False when the banner never showed or nothing followed it.
bool PassBanner(VtermHarness& terminal);
// The same in tmux, with at most 15 tries.
bool PassBanner(TmuxSession& session);

// From the main menu: Esc opens the quit menu, Y answers Yes. False when the quit menu did
// not show; the caller then checks WaitForExit.
bool QuitFromMainMenu(VtermHarness& terminal);

}  // namespace e2e
