#include "dialogs/dialog_sections.h"

#include "help/help_viewer.h"
#include "help/hints.h"

using namespace host::key_codes;

DialogSection InputLineSection(InputLine& field, const std::string& hint, HelpContext help,
                               std::function<void(host::KeyCode key)> afterRun) {
  return {.Run =
              [&field] {
                host::KeyCode key = 0;
                field.Edit(key);
                return key;
              },
          .hint = hint,
          .help = help,
          .AfterRun = std::move(afterRun)};
}

void RunDialogSections(const std::vector<DialogSection>& sections, std::size_t section,
                       EnterKey enter, const std::function<DialogAction()>& action) {
  const std::size_t count = sections.size();
  if (count == 0) return;
  // A start past the end wraps, 7 with 5 sections giving 2; the empty case has to return first,
  // since modulo by zero is undefined.
  section %= count;
  for (;;) {
    const DialogSection& current = sections[section];
    if (!current.hint.empty()) ShowHint(current.hint);
    const host::KeyCode key = current.Run();
    if (current.AfterRun) current.AfterRun(key);
    switch (key) {
      case kKeyF1:
        ShowHelp(current.help);
        break;
      case kKeyEnter:
        if (enter == EnterKey::MovesOn) section = (section + 1) % count;
        break;
      case kKeyTab:
        section = (section + 1) % count;
        break;
      case kKeyShiftTab:
        // Adding count first keeps the unsigned index from dropping below 0: from section 0 of 5,
        // (0 + 5 - 1) % 5 is 4.
        section = (section + count - 1) % count;
        break;
      case kKeyCtrlHome:
        section = 0;
        break;
      case kKeyCtrlEnd:
        section = count - 1;
        break;
      case kKeyF10:
        if (action() == DialogAction::Close) return;
        break;
      case kKeyEsc:
        return;
      default:
        break;
    }
  }
}
