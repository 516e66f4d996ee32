// The help chain that F1 opens in a dialog section, as a key script walks it: F1, PgDn to the
// chain's last page, Esc out of the help and Esc out of the dialog. The pages are told apart by
// one line each as the screen shows it; the pages that share their text differ in where their
// chains end, so a chain is known by its first page, its length and its last page.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_codes.h"
#include "host/key_queue.h"
#include "tests/support/key_script.h"

struct HelpPageLine {
  int column;
  int row;
  std::string text;
};

// The first lines of the pages that F1 opens in the dialogs, and the dialogs' own pages.
inline const HelpPageLine kDumpFilePathPage = {12, 6,
                                               "The Dump file path tells the Kavella system"};
inline const HelpPageLine kInputLineKeysPage = {9, 16, "Ctrl T     delete to end of line"};
inline const HelpPageLine kSerialParametersPage = {10, 6, "The Serial port specifies which COM"};
inline const HelpPageLine kPickListKeysPage = {17, 6, "\x18             move pick cursor up"};
inline const HelpPageLine kUploadDialogPage = {15, 16, "Important"};
inline const HelpPageLine kDownloadDialogPage = {12, 5, "Download from the cash register"};
inline const HelpPageLine kSetupDialogPage = {10, 5, "Kavella setup"};

struct HelpChainCase {
  const char* section;
  std::vector<host::Keystroke> toSection;  // from the section the dialog opens in
  HelpPageLine first;
  int pages;
  HelpPageLine last;
};

// The steps for the case: the keys to its section with F1, a PgDn for each page after the
// first, and the two Esc.
inline std::vector<std::vector<host::Keystroke>> HelpChainSteps(const HelpChainCase& c) {
  std::vector<host::Keystroke> open = c.toSection;
  open.push_back(host::key_codes::kKeyF1);
  std::vector<std::vector<host::Keystroke>> steps = {open};
  for (int page = 1; page < c.pages; ++page) steps.push_back({host::key_codes::kKeyPgDn});
  steps.push_back({host::key_codes::kKeyEsc});
  steps.push_back({host::key_codes::kKeyEsc});
  return steps;
}

inline void ExpectHelpPage(const host::TextMemory& screen, const HelpPageLine& page) {
  EXPECT_EQ(TextOf(screen, page.column, page.row, static_cast<int>(page.text.size())), page.text);
}

// The chain that the steps of HelpChainSteps went through, from the screens before their
// second step (the first page) and before the step numbered c.pages (the last page): the
// first page, the last page with no next page after it.
inline void ExpectHelpChain(const HelpChainCase& c, const host::TextMemory& first,
                            const host::TextMemory& last) {
  SCOPED_TRACE(c.section);
  ExpectHelpPage(first, c.first);
  EXPECT_EQ(TextOf(last, 10, 22, 4), c.pages > 1 ? "PgUp" : "    ");
  ExpectHelpPage(last, c.last);
}
