// The window that the upload and download screens share: its title on the frame, the key
// line, the status-line hint, the dump file's name and the instruction for the register; and
// the wait for the user to begin or cancel.
#pragma once

#include "help/help_pages.h"
#include "host/key_codes.h"
#include "text/text.h"

struct TransferWindowTexts {
  const char* title;        // on the frame's top line
  const char* keyLine;      // "~F10~ Begin ..." with its hot keys
  const char* hint;         // the status line
  const char* instruction;  // "Initiate  ~99x . (X) TTL~ ..." with its highlight
};

// Hides the cursor and opens the window with its texts and the dump file's name; CloseWindow
// closes it.
void OpenTransferWindow(const TransferWindowTexts& texts, const ShortString& dumpFileName);
// F10 or Esc; F1 shows the help pages of `help` meanwhile, and every other key is ignored.
host::KeyCode BeginOrCancel(HelpContext help);
