// The section loop that the Setup, Upload information and Download selection dialogs share:
// one control at a time has the keyboard, and the key that ends its run decides what follows.
// F1 shows the section's help pages and the same control runs again; Tab and Shift-Tab move to
// the next and previous section (both wrap), Ctrl-Home to the first and Ctrl-End to the last;
// F10 carries out the dialog's action; Esc leaves. Every other key runs the same control again.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "controls/input_line.h"
#include "help/help_pages.h"
#include "host/key_codes.h"
#include "text/text.h"

struct DialogSection {
  // One run of the section's control (an Edit, a Run, a list step); gives the key that ended it.
  std::function<host::KeyCode()> Run;
  // Written on the status line before each run; empty for a control that writes its own line
  // there (a cluster's description).
  std::string hint;
  HelpContext help = HelpContext::Welcome;
  // Called after each run with its key, before that key is acted on; may be empty.
  std::function<void(host::KeyCode key)> AfterRun;
};

// The section of an input line: each run is one Edit of the field.
DialogSection InputLineSection(InputLine& field, const std::string& hint, HelpContext help,
                               std::function<void(host::KeyCode key)> afterRun = {});

// Whether Enter ends a section and moves on like Tab (the upload and download dialogs), or
// runs the same control again (the Setup dialog).
enum class EnterKey { MovesOn, RunsAgain };

// What F10 did: the dialog goes on in the same section, or it ends.
enum class DialogAction { Continue, Close };

// Runs the sections from `section` on until Esc, or until the F10 action gives Close.
void RunDialogSections(const std::vector<DialogSection>& sections, std::size_t section,
                       EnterKey enter, const std::function<DialogAction()>& action);
