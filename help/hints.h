// The status-line hint that a dialog or transfer screen shows for the place the user is at.
#pragma once

#include "text/text.h"

// Writes text (cut to 69 characters), a period and blanks, 70 cells in all, from column 11
// of row 25 in HintText.
void ShowHint(const std::string& text);
