#include "transfer/transfer_window.h"

#include "help/help_viewer.h"
#include "help/hints.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "terminal/utf8.h"

using namespace host::key_codes;

void OpenTransferWindow(const TransferWindowTexts& texts, const ShortString& dumpFileName) {
  HideCursor();
  OpenWindow(
      {6, 8, 75, 18},
      {.fillAttr = Scheme.TransferWindow, .frameSet = 1, .frameAttr = Scheme.TransferWindow});
  WriteAt(texts.title, 8, 7, Scheme.TransferWindow);
  WriteHot(texts.keyLine, 6, 18,
           {.normal = Scheme.TransferKeysText, .hot = Scheme.TransferKeysHotKey});
  ShowHint(texts.hint);
  WriteAt("Dump file specification", 10, 9, Scheme.TransferHighlight);
  WriteAt(ShortenText(terminal::NameForScreen(dumpFileName), 61), 10, 10, Scheme.TransferText);
  WriteHot(texts.instruction, 18, 13,
           {.normal = Scheme.TransferText, .hot = Scheme.TransferHighlight});
}

host::KeyCode BeginOrCancel(HelpContext help) {
  for (;;) {
    const host::KeyCode key = ReadKeyCode();
    if (key == kKeyF10 || key == kKeyEsc) return key;
    if (key == kKeyF1) ShowHelp(help);
  }
}
