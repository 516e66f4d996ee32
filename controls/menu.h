// Menus: items at caller-chosen screen places, picked with the arrows, a hot character or
// Enter, each with a description shown on the status line while it is highlighted. Menus are
// procedural: every operation acts on CurrentMenu(), the top of a stack of open menus. A menu
// draws no frame and saves nothing of the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/key_queue.h"
#include "screen/keyboard.h"
#include "text/text.h"

enum class MenuKind : std::uint8_t {
  Bar,  // Left and Right move along the ring of items
  Box,  // Left and Right are ignored
};

struct MenuItem {
  // The label as shown: a leading blank, the label, trailing blanks (at most 40 characters).
  std::uint8_t textLength;
  std::array<char, 40> text;
  // The description as shown: the caller's text, a period, blanks to the description width
  // (at most 80 characters).
  std::uint8_t descriptionLength;
  std::array<char, 80> description;
  int hotPosition;  // of the hot character within the label, from 1
  int column;
  int row;
  // The items Up and Down move to, by number; 0 or a number past the last item means "stay".
  std::uint16_t upItemNumber;
  std::uint16_t downItemNumber;
  // The same links as places in the menu's items, resolved by DrawMenu; the item itself until
  // then.
  std::size_t upItem;
  std::size_t downItem;
};

// The attributes a menu is written in: an item, its hot character, the highlighted item and its
// hot character, and the description on the status line.
struct MenuColours {
  std::uint8_t normal = 0;
  std::uint8_t hot = 0;
  std::uint8_t selected = 0;
  std::uint8_t selectedHot = 0;
  std::uint8_t description = 0;
};

struct Menu {
  // In the order of adding, item number n at n - 1. They form a ring: the last item's next is
  // the first, the first item's previous is the last.
  std::vector<MenuItem> items;
  std::size_t currentItem;  // its place in items
  MenuKind kind;
  int itemWidth;  // 0: each item as wide as its own label
  int descriptionWidth;
  int descriptionColumn;  // 0: no descriptions are shown
  int descriptionRow;
  MenuColours colours;
  IdleTimer idle;
};

// The menu on top of the stack of open menus; none when no menu is open.
Menu* CurrentMenu();

// What a new menu is made of; the fields mean what Menu's do.
struct MenuOptions {
  MenuKind kind = MenuKind::Bar;
  int itemWidth = 0;
  int descriptionWidth = 0;
  int descriptionColumn = 0;
  int descriptionRow = 0;
  MenuColours colours{};
  // Run while RunMenu waits for a key; none by default, and the wait wakes only for a key.
  IdleTimer idle{};
};

// What a new item is made of: its label and description, the place of the hot character in
// the label (from 1), the screen place of its first cell (the leading blank), and the items Up
// and Down move to by number (0 or a number past the last item: stay).
struct MenuItemOptions {
  std::string_view label;
  std::string_view description;
  int hotPosition = 1;
  int column = 1;
  int row = 1;
  std::uint16_t upItem = 0;
  std::uint16_t downItem = 0;
};

// Pushes a new, empty menu; it becomes CurrentMenu(). Stops the program with error 231 when
// memory is exhausted, as AddMenuItem does.
void CreateMenu(const MenuOptions& options);
// Appends an item to the current menu. The label is cut to 40 characters, the description to
// 80.
void AddMenuItem(const MenuItemOptions& options);
// Resolves the up and down links, writes every item and highlights the current one.
void DrawMenu();
// Runs the menu until Enter (an item chosen, also by its hot character), Esc, or an extended
// key it does not handle itself (such as F1), which is given back at once. itemNumber is the
// highlighted item; both are 0 when the menu has no items.
void RunMenu(std::uint16_t& itemNumber, host::KeyCode& key);
// Highlights item n (0: the first); a number past the last item changes nothing.
void SelectMenuItem(std::uint16_t itemNumber);
// Frees the current menu and makes the one below it current; the screen is not touched.
void DisposeMenu();
