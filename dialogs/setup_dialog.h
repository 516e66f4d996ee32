// The Setup dialog, opened from the main menu: the dump file path, the defaults that label a
// new dump file and the serial line, edited on a working copy of the configuration. F10 makes
// the copy the configuration and offers to save it; Esc changes nothing.
#pragma once

void SetupDialog();
