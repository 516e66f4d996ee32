/*
 * Runs menus kept on a stack, where every function works on the top one. The order is CreateMenu,
 * AddMenuItem for each item, DrawMenu, then RunMenu as often as needed, and DisposeMenu, which
 * uncovers the menu beneath. Items live in a vector and are found by place from 0, while callers
 * number them from 1. currentItem remembers the highlighted item between runs; moving it recolours
 * the old and the new item without writing their text again.
 */
#include "controls/menu.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "controls/controls_state.h"
#include "host/allocation.h"
#include "host/clock.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"

using namespace host::key_codes;

namespace {

constexpr int kMenuMemoryError = 231;

// Copies as much of text as chars holds; the length copied.
template <std::size_t Capacity>
std::uint8_t Store(const std::string& text, std::array<char, Capacity>& chars) {
  // The length is kept in 8 bits, so Capacity must not exceed 255.
  const auto length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
  std::copy_n(text.begin(), length, chars.begin());
  return length;
}

// Blanks after text up to width characters; a longer text stays as it is.
void PadTo(std::string& text, int width) {
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
}

std::string Text(const MenuItem& item) { return std::string(item.text.data(), item.textLength); }

std::string Description(const MenuItem& item) {
  return std::string(item.description.data(), item.descriptionLength);
}

// The helpers below use CurrentMenu() and its items unchecked, so the public functions ask this
// before they call them.
bool HasItems() { return CurrentMenu() != nullptr && !CurrentMenu()->items.empty(); }

std::size_t LastItem() { return CurrentMenu()->items.size() - 1; }

std::size_t NextItem(std::size_t item) { return item == LastItem() ? 0 : item + 1; }

std::size_t PreviousItem(std::size_t item) { return item == 0 ? LastItem() : item - 1; }

// The place of the item with that number, or none.
std::optional<std::size_t> ItemNumbered(std::uint16_t number) {
  // 0, or a number past the last item, names no item.
  if (number < 1 || number > CurrentMenu()->items.size()) return std::nullopt;
  return number - 1u;
}

void ColourItem(const MenuItem& item, std::uint8_t attr, std::uint8_t hotAttr) {
  FillAttr(item.column, item.row, item.textLength, attr);
  // The stored text begins with a blank, so a hot position counted from 1 in the label is the
  // right offset from the item's column.
  FillAttr(item.column + item.hotPosition, item.row, 1, hotAttr);
}

void ShowDescription(const MenuItem& item) {
  const Menu& menu = *CurrentMenu();
  // Column 0 stands for a menu without a description line.
  if (menu.descriptionColumn == 0) return;
  WriteAt(Description(item), menu.descriptionColumn, menu.descriptionRow, menu.colours.description);
}

void Highlight(const MenuItem& item) {
  ColourItem(item, CurrentMenu()->colours.selected, CurrentMenu()->colours.selectedHot);
  ShowDescription(item);
}

void RemoveHighlight(const MenuItem& item) {
  ColourItem(item, CurrentMenu()->colours.normal, CurrentMenu()->colours.hot);
}

void MoveHighlight(std::size_t to) {
  Menu& menu = *CurrentMenu();
  // Uses the old currentItem, so it has to come before the assignment.
  RemoveHighlight(menu.items[menu.currentItem]);
  menu.currentItem = to;
  Highlight(menu.items[to]);
}

char UpperCaseKey(host::KeyCode key) {
  return (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : static_cast<char>(key);
}

// The hot characters are searched from the second item along the ring, the first item last,
// so that of two items sharing a hot character the later one wins.
std::optional<std::size_t> ItemWithHotCharacter(char key) {
  // Starting at 0 and stepping first gives the order 1, 2, 0 for three items; a single item is
  // tested once.
  std::size_t place = 0;
  do {
    place = NextItem(place);
    const MenuItem& item = CurrentMenu()->items[place];
    // Position 0 is the leading blank and means no hot character; the upper bound keeps the index
    // inside the stored text.
    if (item.hotPosition >= 1 && item.hotPosition < item.textLength &&
        UpperCaseKey(static_cast<unsigned char>(item.text[item.hotPosition])) == key) {
      return place;
    }
  } while (place != 0);
  return std::nullopt;
}

// Handles an extended key: the key the menu ends with, or none when it goes on.
std::optional<host::KeyCode> HandleExtendedKey(host::KeyCode key) {
  Menu& menu = *CurrentMenu();
  const std::size_t current = menu.currentItem;
  std::size_t candidate = current;
  switch (key) {
    case kKeyHome:
    case kKeyPgUp:
      candidate = 0;
      break;
    case kKeyEnd:
    case kKeyPgDn:
      candidate = LastItem();
      break;
    case kKeyUp:
      candidate = menu.items[current].upItem;
      break;
    case kKeyDown:
      candidate = menu.items[current].downItem;
      break;
    case kKeyLeft:
    case kKeyRight:
      // In other kinds of menu the candidate stays the current item, so Left and Right are
      // swallowed without a sound.
      if (menu.kind == MenuKind::Bar) {
        candidate = key == kKeyLeft ? PreviousItem(current) : NextItem(current);
      }
      break;
    default:
      // Ends the menu with this key, leaving the highlight where it is, so that the caller can act
      // on it.
      return key;
  }
  // An item that is its own neighbour ends up here unchanged: no click, no repainting.
  if (candidate != current) {
    SoundKeyClick();
    MoveHighlight(candidate);
  }
  return std::nullopt;
}

}  // namespace

Menu* CurrentMenu() {
  std::deque<Menu>& menus = TheControlsState().menus;
  return menus.empty() ? nullptr : &menus.back();
}

void CreateMenu(const MenuOptions& options) {
  const bool pushed = host::Grew([&] {
    TheControlsState().menus.push_back(Menu{.items = {},
                                            .currentItem = 0,
                                            .kind = options.kind,
                                            .itemWidth = options.itemWidth,
                                            .descriptionWidth = options.descriptionWidth,
                                            .descriptionColumn = options.descriptionColumn,
                                            .descriptionRow = options.descriptionRow,
                                            .colours = options.colours,
                                            .idle = options.idle});
  });
  if (!pushed) host::FatalStop(kMenuMemoryError);
}

void AddMenuItem(const MenuItemOptions& options) {
  if (CurrentMenu() == nullptr) return;
  Menu& menu = *CurrentMenu();
  MenuItem item{};
  // The label is cut to 40 characters behind one blank, so "Edit" has its E at index 1.
  std::string text = " " + std::string(options.label.substr(0, 40));
  if (menu.itemWidth == 0) {
    text += " ";
  } else {
    // Room for a blank on each side: with a width of 10, "Edit" becomes 12 characters. A label
    // longer than the width keeps its length.
    PadTo(text, menu.itemWidth + 2);
  }
  item.textLength = Store(text, item.text);
  std::string shown = std::string(options.description.substr(0, 80)) + ".";
  // Equal widths let a short description wipe out a longer one shown before it.
  PadTo(shown, menu.descriptionWidth);
  item.descriptionLength = Store(shown, item.description);

  item.hotPosition = options.hotPosition;
  item.column = options.column;
  item.row = options.row;
  item.upItemNumber = options.upItem;
  item.downItemNumber = options.downItem;
  // The place this item is about to get, so it must be read before the push. Until DrawMenu finds
  // a valid neighbour, Up and Down lead back to the item itself.
  item.upItem = item.downItem = menu.items.size();
  if (!host::Grew([&] { menu.items.push_back(item); })) host::FatalStop(kMenuMemoryError);
}

void DrawMenu() {
  if (!HasItems()) return;
  Menu& menu = *CurrentMenu();
  for (MenuItem& item : menu.items) {
    // Resolved here and not in AddMenuItem because an item may name one added after it. An invalid
    // number leaves the item as its own neighbour.
    if (const auto up = ItemNumbered(item.upItemNumber)) item.upItem = *up;
    if (const auto down = ItemNumbered(item.downItemNumber)) item.downItem = *down;
    WriteAt(Text(item), item.column, item.row, menu.colours.normal);
    FillAttr(item.column + item.hotPosition, item.row, 1, menu.colours.hot);
  }
  // Comes after the loop, which paints every item in its normal colours.
  Highlight(menu.items[menu.currentItem]);
}

void RunMenu(std::uint16_t& itemNumber, host::KeyCode& key) {
  // An empty menu, or none at all, returns at once with both results 0.
  itemNumber = 0;
  key = 0;
  if (!HasItems()) return;
  Menu& menu = *CurrentMenu();
  std::optional<host::KeyCode> ending;
  while (!ending) {
    // The caller may have written over the description line while it handled a key.
    ShowDescription(menu.items[menu.currentItem]);
    const host::KeyCode read = ReadKeyCode(menu.idle);
    if (host::IsNamedKey(read)) {
      // An empty result keeps the loop going; a key that HandleExtendedKey does not use ends it.
      ending = HandleExtendedKey(read);
      continue;
    }
    // Asked before the hot characters, so neither key can be taken for one. A key that matches
    // nothing is ignored.
    if (read == kKeyEnter || read == kKeyEsc) {
      SoundKeyClick();
      ending = read;
    } else if (const auto hit = ItemWithHotCharacter(UpperCaseKey(read))) {
      SoundKeyClick();
      if (*hit != menu.currentItem) MoveHighlight(*hit);
      // A hot character chooses at once; the caller sees Enter and the item's number.
      ending = kKeyEnter;
    }
  }
  key = *ending;
  // Set for every ending, Esc included, so the caller must look at key before taking this as a
  // choice.
  itemNumber = static_cast<std::uint16_t>(menu.currentItem + 1);
}

void SelectMenuItem(std::uint16_t itemNumber) {
  if (!HasItems() || itemNumber > CurrentMenu()->items.size()) return;
  // 0 and 1 both select the first item. The colours change on the screen at once.
  MoveHighlight(itemNumber == 0 ? 0 : itemNumber - 1u);
}

void DisposeMenu() {
  // Frees the menu's items, so pointers and references to it end here.
  if (CurrentMenu() != nullptr) TheControlsState().menus.pop_back();
}
