// The Setup dialog, opened from the main menu.
#pragma once

void SetupDialog();
