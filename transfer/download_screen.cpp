#include "transfer/download_screen.h"

#include "config/config_record.h"
#include "config/line_settings.h"
#include "help/help_viewer.h"
#include "help/hints.h"
#include "host/key_codes.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/message_box.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "transfer/download_transfer.h"
#include "transfer/transfer_state.h"

using namespace host::key_codes;

namespace {

constexpr HelpContext kDownloadHelp = 20;
constexpr std::uint16_t kRingSize = 256;

void DrawDownloadScreen() {
  HideCursor();
  OpenWindow(false, 6, 8, 75, 18, Scheme.TransferWindow, 1, Scheme.TransferWindow);
  WriteAt(" Download to Cash Register ", 8, 7, Scheme.TransferWindow);
  WriteHot("             ~F10~ Begin download                ~Esc~ Cancel             ", 6, 18,
           Scheme.TransferKeysText, '~', Scheme.TransferKeysHotKey);
  ShowHint("Restore program and data to the cash register from the dump file");
  WriteAt("Dump file specification", 10, 9, Scheme.TransferHighlight);
  WriteAt(ShortenText(Transfer().DumpFileName, 61), 10, 10, Scheme.TransferText);
  WriteHot("Initiate  ~998 . (X) TTL~  on the cash register.", 18, 13, Scheme.TransferText, '~',
           Scheme.TransferHighlight);
}

// True for F10, false for Esc; F1 shows the download's help meanwhile, other keys do nothing.
bool UserBegins() {
  for (;;) {
    const host::KeyCode key = ReadKeyCode();
    if (key == kKeyF10) return true;
    if (key == kKeyEsc) return false;
    if (key == kKeyF1) ShowHelp(kDownloadHelp);
  }
}

}  // namespace

void DownloadScreen() {
  const LineSettings line = TranslateLineSettings(Configuration());
  const ShortString portDigit(1, static_cast<char>('0' + line.port));
  if (!DetectUart(line.port)) {
    MessageBox("Error in Setup, port COM" + portDigit + " has not been detected");
    return;
  }
  DrawDownloadScreen();
  if (OpenPort(line.port, kRingSize, kRingSize)) {
    SetLineParams(line.port, line.baud, line.dataBits, line.parity, line.stopBits);
    if (UserBegins()) DownloadTransfer();
    ClosePort(line.port);
  } else {
    MessageBox("Error initialising port COM" + portDigit);
  }
  CloseWindow();
}
