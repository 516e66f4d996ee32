#include "help/help_viewer.h"

#include <array>
#include <cstdint>

#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "screen/windows.h"

using namespace host::key_codes;

namespace {

// The pages seen since the window opened. The longest chain has four pages, so the stack
// holds at most three.
class PageStack {
 public:
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == pages_.size(); }
  void Push(HelpContext page) { pages_[count_++] = page; }
  // Needs a stack that is not empty: count_ is unsigned and would wrap below zero.
  HelpContext Pop() { return pages_[--count_]; }

 private:
  std::array<HelpContext, 3> pages_{};
  std::size_t count_ = 0;
};

void DrawLine(const HelpLine& line) {
  switch (line.style) {
    case HelpStyle::Heading:
      WriteAt(line.text, line.column, line.row, Scheme.HelpHeading);
      break;
    case HelpStyle::Text:
      WriteAt(line.text, line.column, line.row, Scheme.HelpText);
      break;
    case HelpStyle::Emphasis:
      WriteAt(line.text, line.column, line.row, Scheme.HelpHighlight);
      break;
    case HelpStyle::Marked:
      WriteHot(line.text, line.column, line.row,
               {.normal = Scheme.HelpText, .hot = Scheme.HelpHighlight});
      break;
  }
}

// Draws the page and gives the page that PgDn leads to (None for none).
HelpContext DrawPage(HelpContext page) {
  const HelpPage& help = HelpPageFor(page);
  for (const HelpLine& line : help.lines) DrawLine(line);
  return help.next;
}

// The key line is the window's last row; the page area is every row above it.
constexpr int kKeyLineRow = 19;

void WriteKeys(const WindowInterior& window, const std::string& keys, int column) {
  WriteHot(keys, window.Column(column), window.Row(kKeyLineRow),
           {.normal = Scheme.HelpKeysText, .hot = Scheme.HelpKeysHotKey});
}

Rect PageArea(const WindowInterior& window) {
  return {window.area.left, window.area.top, window.area.right, window.Row(kKeyLineRow - 1)};
}

}  // namespace

void ShowHelp(HelpContext context) {
  ParkCursor();
  SaveCells(1, 25, host::kColumns);
  // The pages' lines stand at screen places of their own, inside this window.
  const WindowInterior window = OpenWindow({6, 4, 75, 22}, {.fillAttr = Scheme.HelpWindow,
                                                            .frameSet = 1,
                                                            .frameAttr = Scheme.HelpHighlight,
                                                            .explode = true});
  WriteAt(" Help ", window.Column(3), window.Row(0), Scheme.HelpWindow);
  WriteAt(Replicate('\xB0', host::kColumns), 1, 25, Scheme.Desktop);

  PageStack seen;
  HelpContext page = context;
  KeyCode key = 0;
  do {
    WriteKeys(window, Spaces(53) + "~Esc~ Exit help    ", 1);
    bool canGoBack = false;
    bool canGoOn = false;
    HelpContext next = HelpContext::None;
    do {
      next = DrawPage(page);
      canGoBack = !seen.Empty();
      canGoOn = next != HelpContext::None && !seen.Full();
      std::string keys;
      if (canGoOn) keys += "~PgDn~ Next    ";
      if (canGoBack) keys += "~PgUp~ Previous";
      if (!keys.empty()) WriteKeys(window, keys, 5);
      key = ReadKeyCode();
      SoundKeyClick();
    } while (!(key == kKeyPgUp && canGoBack) && !(key == kKeyPgDn && canGoOn) && key != kKeyEsc);

    if (key == kKeyPgUp) {
      page = seen.Pop();
    } else if (key == kKeyPgDn) {
      seen.Push(page);
      page = next;
    }
    ClearBlock(PageArea(window), Scheme.HelpWindow);
  } while (key != kKeyEsc);

  CloseWindow();
  RestoreCells(1, 25);
}
