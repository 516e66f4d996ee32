/*
 * Draws a full-screen page over whatever is showing, waits for a key and puts the old screen back.
 * ShowAbout saves the cells first because the frame and the text overwrite them, and its last call
 * restores them from the same corner.
 */
#include "help/about_box.h"

#include <array>

#include "help/notice_lines.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace {

// The last two characters are the code-page-437 letters E1h and E7h.
constexpr char kTitle[] = "Kavella System \xFE v1.10\xE1\xE7";

constexpr std::array<const char*, 6> kDisclaimer = {
    "This system is offered AS IS without any warranty of any kind, either",
    "expressed or implied, including, but not limited to, implied warrenties",
    "for the system's quality, performance or fitness for a particular purpose.",
    "The developers shall not be liable to the user or any other person or",
    "entity with respect to any liability, loss or damage caused or alleged to",
    "have been caused, directly or indirectly by this system.",
};

}  // namespace

void ShowAbout() {
  SoundKeyClick();
  SaveCells(1, 1, host::kCells);
  SoundWindowOpen();
  ExplodeFrame({1, 1, 80, 25},
               {.frameSet = 1, .frameAttr = Scheme.BannerWindow, .fillAttr = Scheme.BannerWindow});
  WriteAt(kTitle, 18, 4, Scheme.TitleText);
  // The 6 lines take every other row from 7 to 17, which leaves them above the notice lines at
  // rows 20 and 22; an eighth line would land on row 21, between those two.
  int row = 7;
  for (const char* line : kDisclaimer) {
    WriteAt(line, 5, row, Scheme.AboutText);
    row += 2;
  }
  WriteAt(FirstNoticeLine(), 10, 20, Scheme.TitleText);
  WriteAt(SecondNoticeLine(), 12, 22, Scheme.NoticeText);
  WriteAt(" About ", 72, 25, Scheme.NoticeText);
  WaitKey();
  SoundKeyClick();
  SoundWindowClose();
  RestoreCells(1, 1);
}
