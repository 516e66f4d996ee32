// The two modal boxes: a message that waits for a key or 30 seconds, and a yes/no question.
// Both are centred on rows 10-14, leave the cursor parked and close before they return.
#pragma once

#include "text/text.h"

// Text has at most 66 characters.
void MessageBox(const std::string& text);
// Shows question with "?" added and waits for Y or N (either case); true for Y. The question
// has at most 65 characters.
bool AskYesNo(const std::string& question);
