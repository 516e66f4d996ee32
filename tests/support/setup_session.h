// The steps the end-to-end tests of the Setup dialog share on a VtermHarness: into the dialog
// from the main menu, the serial-port cluster's mark, and out through the quit menu.
#pragma once

#include <string_view>

#include "tests/support/vterm_harness.h"

namespace e2e {

// The Setup item's description on the status line: the main menu is on Setup.
inline constexpr std::string_view kSetupHint = "Configure the operation of the Kavella system";
// The dump path's hint: the Setup dialog is open on its first field.
inline constexpr std::string_view kPathHint = "The pathname to where the dump files are located";
inline constexpr std::string_view kSaveQuestion = "Save the new setup configuration to disk?";
// The serial-port cluster's rows: COM1 on row 7 to COM4 on row 10.
inline constexpr int kCom1Row = 7;

// From the main menu (past the banner): the hot key opens Setup. False when it did not show.
bool OpenSetup(VtermHarness& terminal);
// Waits until the serial-port cluster has its mark on that row alone.
bool MarkedOnRow(VtermHarness& terminal, int row);
// Once Setup has closed: Esc opens the quit menu, Y answers Yes, and the program ends with 0.
bool QuitFromSetupItem(VtermHarness& terminal);

}  // namespace e2e
