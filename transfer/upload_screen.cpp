#include "transfer/upload_screen.h"

#include "host/files.h"
#include "screen/message_box.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "transfer/transfer_port.h"
#include "transfer/transfer_state.h"
#include "transfer/transfer_window.h"
#include "transfer/upload_transfer.h"

using namespace host::key_codes;

namespace {

constexpr HelpContext kStartUploadHelp = 19;

constexpr TransferWindowTexts kUploadTexts = {
    .title = " Upload from Cash Register ",
    .keyLine = "             ~F10~ Begin upload                  ~Esc~ Cancel             ",
    .hint = "Save program and data from the cash register to the dump file",
    .instruction = "Initiate  ~996 . (X) TTL~  on the cash register.",
};

}  // namespace

void UploadScreen() {
  if (!DetectConfiguredPort()) return;
  OpenTransferWindow(kUploadTexts);
  if (OpenConfiguredPort("upload")) {
    // The header-only file that Esc deletes goes too if the program is ended meanwhile.
    Transfer().IncompleteDumpFile = Transfer().DumpFileName;
    const host::KeyCode key = BeginOrCancel(kStartUploadHelp);
    Transfer().IncompleteDumpFile.clear();
    if (key == kKeyF10) {
      UploadTransfer();
    } else if (!host::EraseFile(Transfer().DumpFileName)) {
      MessageBox("Error deleting unused dumpfile header");
    }
    ClosePort(ConfiguredPort());
  }
  CloseWindow();
}
