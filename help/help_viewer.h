// The help viewer: F1 anywhere opens a window on the page of the place the user is at; PgDn
// follows the page's chain, PgUp walks back through the pages seen, Esc closes the window.
#pragma once

#include "help/help_pages.h"

// Runs until Esc; the screen, the status line included, is then as it was before.
void ShowHelp(HelpContext context);
