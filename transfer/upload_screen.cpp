#include "transfer/upload_screen.h"

#include "help/help_viewer.h"
#include "help/hints.h"
#include "host/files.h"
#include "host/key_codes.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/message_box.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "transfer/transfer_port.h"
#include "transfer/transfer_state.h"
#include "transfer/upload_transfer.h"

using namespace host::key_codes;

namespace {

constexpr HelpContext kStartUploadHelp = 19;

void DrawUploadScreen() {
  HideCursor();
  OpenWindow(false, 6, 8, 75, 18, Scheme.TransferWindow, 1, Scheme.TransferWindow);
  WriteAt(" Upload from Cash Register ", 8, 7, Scheme.TransferWindow);
  WriteHot("             ~F10~ Begin upload                  ~Esc~ Cancel             ", 6, 18,
           Scheme.TransferKeysText, '~', Scheme.TransferKeysHotKey);
  ShowHint("Save program and data from the cash register to the dump file");
  WriteAt("Dump file specification", 10, 9, Scheme.TransferHighlight);
  WriteAt(ShortenText(Transfer().DumpFileName, 61), 10, 10, Scheme.TransferText);
  WriteHot("Initiate  ~996 . (X) TTL~  on the cash register.", 18, 13, Scheme.TransferText, '~',
           Scheme.TransferHighlight);
}

// F10 or Esc; F1 shows the help on starting an upload, every other key is ignored.
host::KeyCode BeginOrCancel() {
  for (;;) {
    const host::KeyCode key = ReadKeyCode();
    if (key == kKeyF10 || key == kKeyEsc) return key;
    if (key == kKeyF1) ShowHelp(kStartUploadHelp);
  }
}

}  // namespace

void UploadScreen() {
  if (!DetectConfiguredPort()) return;
  DrawUploadScreen();
  if (OpenConfiguredPort()) {
    if (BeginOrCancel() == kKeyF10) {
      UploadTransfer();
    } else if (!host::EraseFile(Transfer().DumpFileName)) {
      MessageBox("Error deleting unused dumpfile header");
    }
    ClosePort(ConfiguredPort());
  }
  CloseWindow();
}
