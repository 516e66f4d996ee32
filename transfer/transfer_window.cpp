/*
 * Draws the window that a transfer runs in and waits there for the user's decision. It opens on
 * the area of kTransferWindow, so code that writes through that constant later lands inside it.
 */
#include "transfer/transfer_window.h"

#include "help/help_viewer.h"
#include "help/hints.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "terminal/utf8.h"

using namespace host::key_codes;

void OpenTransferWindow(const TransferWindowTexts& texts, const std::string& dumpFileName) {
  HideCursor();
  const WindowInterior window = OpenWindow(
      kTransferWindow.area,
      {.fillAttr = Scheme.TransferWindow, .frameSet = 1, .frameAttr = Scheme.TransferWindow});
  WriteAt(texts.title, window.Column(3), window.Row(0), Scheme.TransferWindow);
  WriteHot(texts.keyLine, window.Column(1), window.Row(11),
           {.normal = Scheme.TransferKeysText, .hot = Scheme.TransferKeysHotKey});
  ShowHint(texts.hint);
  WriteAt("Dump file specification", window.Column(5), window.Row(2), Scheme.TransferHighlight);
  WriteAt(ShortenText(terminal::NameForScreen(dumpFileName), 61), window.Column(5), window.Row(3),
          Scheme.TransferText);
  // Stands on the row where the download later writes its waiting text, link state and byte count.
  WriteHot(texts.instruction, window.Column(13), window.Row(kLinkLineRow),
           {.normal = Scheme.TransferText, .hot = Scheme.TransferHighlight});
}

// Help leads back into the loop, so a caller may take an answer other than F10 as Esc.
host::KeyCode BeginOrCancel(HelpContext help) {
  for (;;) {
    const host::KeyCode key = ReadKeyCode();
    if (key == kKeyF10 || key == kKeyEsc) return key;
    if (key == kKeyF1) ShowHelp(help);
  }
}
