/*
 * Draws the main screen and runs the program's top level: a timed banner, a bar menu, then a loop
 * that opens the chosen dialog until the user confirms leaving. Item numbers count from 1 in table
 * order, and the loop maps them to the dialogs. One key variable joins the loop to the quit menu,
 * which clears it when the user stays. The colour scheme must be chosen first, and the banner must
 * come before the bar because it fills the whole screen.
 */
#include "app/main_menu.h"

#include <array>
#include <cstdint>

#include "controls/menu.h"
#include "dialogs/download_dialog.h"
#include "dialogs/setup_dialog.h"
#include "dialogs/upload_dialog.h"
#include "help/about_box.h"
#include "help/help_viewer.h"
#include "help/notice_lines.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "screen/windows.h"

using namespace host::key_codes;

namespace {

// The last two characters are the code-page-437 letters E1h and E7h.
constexpr char kBannerTitle[] = "Kavella \xFE v1.10\xE1\xE7";
constexpr std::uint16_t kBannerMs = 10000;

// The last two numbers of each row name the neighbouring items and close into a ring: Upload has 4
// and 2, Quit has 3 and 1. A new item means relinking its neighbours and moving kQuitItem.
constexpr std::array<MenuItemOptions, 4> kMainMenu = {{
    {"Upload", " Transfer data from the cash register to the computer", 1, 6, 1, 4, 2},
    {"Download", " Transfer data from the computer to the cash register", 1, 27, 1, 1, 3},
    {"Setup", " Configure the operation of the Kavella system", 1, 50, 1, 2, 4},
    {"Quit", " Exit the Kavella system and return to DOS", 1, 70, 1, 3, 1},
}};
constexpr std::uint16_t kQuitItem = 4;

// What each main menu item opens; Quit opens the quit menu instead.
using Dialog = void (*)();
// Must keep the order of kMainMenu, since MainLoop takes entry item - 1: Download is item 2 and so
// entry 1.
constexpr std::array<Dialog, 3> kDialogs = {UploadDialog, DownloadDialog, SetupDialog};

constexpr std::array<MenuItemOptions, 3> kQuitMenu = {{
    {"Yes", " Exit the Kavella system and return to DOS", 1, 67, 3, 3, 2},
    {"No", " Remain in the Kavella system", 1, 67, 4, 1, 3},
    {"About...", " Information on the Kavella system", 1, 67, 6, 2, 1},
}};
constexpr std::uint16_t kYesItem = 1;
constexpr std::uint16_t kAboutItem = 3;

// Both menus show their descriptions from column 10 of the status line, 71 wide.
void CreateMainScreenMenu(MenuKind kind, int itemWidth) {
  // The F1 hint fills columns 1 to 9 of row 25, so a description from column 10, 71 wide, ends
  // exactly at column 80.
  CreateMenu({.kind = kind,
              .itemWidth = itemWidth,
              .descriptionWidth = 71,
              .descriptionColumn = 10,
              .descriptionRow = 25,
              .colours = {.normal = Scheme.MenuText,
                          .hot = Scheme.MenuHotKey,
                          .selected = Scheme.MenuSelected,
                          .selectedHot = Scheme.MenuSelectedHotKey,
                          .description = Scheme.HintText}});
}

template <std::size_t Count>
void AddItems(const std::array<MenuItemOptions, Count>& items) {
  for (const MenuItemOptions& item : items) AddMenuItem(item);
}

}  // namespace

void ShowBanner() {
  FillScreen('\xB0', Scheme.Desktop);
  const WindowInterior banner = OpenWindow(
      {6, 10, 75, 14},
      {.fillAttr = Scheme.BannerWindow, .frameSet = 7, .frameAttr = Scheme.BannerWindow});
  WriteAt(kBannerTitle, banner.Column(17), banner.Row(2), Scheme.TitleText);
  WriteAt(FirstNoticeLine(), banner.Column(5), banner.Row(4), Scheme.NoticeText);
  WaitKeyOrTime(kBannerMs);
  CloseWindow();
  WriteAt(Spaces(host::kColumns), 1, 1, Scheme.MenuText);
  WriteHot("~ F1 ~Help ", 1, 25, {.normal = Scheme.StatusKeysText, .hot = Scheme.StatusKeysHotKey});
}

void BuildMainMenu() {
  CreateMainScreenMenu(MenuKind::Bar, 0);
  AddItems(kMainMenu);
  DrawMenu();
}

void MainLoop() {
  std::uint16_t item = 0;
  KeyCode key = 0;
  do {
    RunMenu(item, key);
    if (key == kKeyF1) {
      ShowHelp(HelpContext::Welcome);
    } else if (key == kKeyEnter) {
      if (item == kQuitItem) {
        // Enter on Quit becomes Esc, so both ways of leaving share the branch below.
        key = kKeyEsc;
      } else if (item >= 1 && item <= kDialogs.size()) {
        kDialogs[item - 1]();
      }
    }
    if (key == kKeyEsc) {
      // Esc may come while another item is selected; the bar moves to Quit before the quit menu
      // opens.
      SelectMenuItem(kQuitItem);
      QuitMenu(key);
    }
  } while (key != kKeyEsc);
}

void QuitMenu(KeyCode& key) {
  CreateMainScreenMenu(MenuKind::Box, 8);
  const WindowInterior box = OpenWindow(
      {67, 3, 76, 6}, {.fillAttr = Scheme.MenuText, .frameSet = 2, .frameAttr = Scheme.MenuText});
  // The rule under the first item crosses the frame.
  WriteAt("\xC3" + Replicate('\xC4', 10) + "\xB4", box.Column(0), box.Row(3), Scheme.MenuText);
  AddItems(kQuitMenu);
  DrawMenu();

  // Only a chosen item leaves the quit menu; Esc does not.
  std::uint16_t item = 0;
  KeyCode quitKey = 0;
  do {
    RunMenu(item, quitKey);
    if (quitKey == kKeyF1) ShowHelp(HelpContext::MenuKeys);
  } while (quitKey != kKeyEnter);

  if (item == kAboutItem) ShowAbout();
  // MainLoop passes the key in as Esc. Yes leaves it so and the loop ends; No and About... clear
  // it and the loop goes on.
  if (item != kYesItem) key = 0;
  DisposeMenu();
  CloseWindow();
}
