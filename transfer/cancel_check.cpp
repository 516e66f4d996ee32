#include "transfer/cancel_check.h"

#include "host/seams.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/message_box.h"
#include "screen/video.h"
#include "screen/windows.h"

using namespace host::key_codes;

namespace {

// Counted in 1 ms delays, as every wait of the link is.
constexpr int kCancelBoxMs = 5000;
// Keys left waiting during a wait for the register, for the cancel check to look at.
constexpr std::uint8_t kKeysKept = 5;

// True when F9 was the last key read while the box was open.
bool AskToCancel() {
  const WindowInterior box = OpenWindow(
      {19, 11, 62, 13},
      {.fillAttr = Scheme.MessageWindow, .frameSet = 7, .frameAttr = Scheme.MessageWindow});
  WriteHot("Press ~ F9 ~ to cancel the data transfer", box.Column(4), box.Row(2),
           {.normal = Scheme.MessageText, .hot = Scheme.MessageWindow});
  host::ShowScreen();
  KeyCode last = 0;
  for (int step = 0; step < kCancelBoxMs && last != kKeyF9; ++step) {
    if (KeyWaiting()) last = ReadKeyCode();
    host::TheClock().DelayMs(1);
  }
  CloseWindow();
  return last == kKeyF9;
}

}  // namespace

bool CheckCancel() {
  bool cancel = false;
  while (KeyWaiting()) {
    // An extended key read as a character gives 0 and then its scan code, and no scan code of
    // a key the terminal delivers is 27, so only the Esc key itself opens the box.
    if (ReadKeyCode() != kKeyEsc) continue;
    ClearKeyBuffer();
    cancel = AskToCancel();
  }
  return cancel;
}

void KeepKeysForCancel() {
  host::ShowScreen();
  while (KeyBufferCount() > kKeysKept) ReadKeyCode();
}

bool RetryEnquiry() { return AskYesNo("No response to download enquiry, retry"); }
