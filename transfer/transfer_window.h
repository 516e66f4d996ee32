// The window that the upload and download screens share: its title on the frame, the key
// line, the status-line hint, the dump file's name and the instruction for the register; and
// the wait for the user to begin or cancel.
#pragma once

#include "help/help_pages.h"
#include "host/key_codes.h"
#include "screen/windows.h"
#include "text/text.h"

struct TransferWindowTexts {
  const char* title;        // on the frame's top line
  const char* keyLine;      // "~F10~ Begin ..." with its hot keys
  const char* hint;         // the status line
  const char* instruction;  // "Initiate  ~99x . (X) TTL~ ..." with its highlight
};

// The window's interior, where the transfers write their link's line.
constexpr WindowInterior kTransferWindow{.area = {6, 8, 75, 18}};
// The row of the line on the link's state and the byte count.
constexpr int kLinkLineRow = 6;

// Hides the cursor and opens the window with its texts and the dump file's name; CloseWindow
// closes it.
void OpenTransferWindow(const TransferWindowTexts& texts, const std::string& dumpFileName);
// F10 or Esc; F1 shows the help pages of `help` meanwhile, and every other key is ignored.
host::KeyCode BeginOrCancel(HelpContext help);
