// The ColourScheme: the 40 named attributes that every screen of the program writes with, in
// a colour and a monochrome set. The program-wide `Scheme` is filled once at start-up by
// ChooseColourScheme; screens read it as Scheme.MenuText and so on.
#pragma once

#include <cstdint>

struct ColourScheme {
  std::uint8_t Desktop;
  std::uint8_t TitleText;
  std::uint8_t BannerWindow;
  std::uint8_t AboutText;
  std::uint8_t NoticeText;
  std::uint8_t MenuText;
  std::uint8_t MenuHotKey;
  std::uint8_t MenuSelected;
  std::uint8_t MenuSelectedHotKey;
  std::uint8_t HintText;
  std::uint8_t HelpHeading;
  std::uint8_t HelpWindow;
  std::uint8_t HelpText;
  std::uint8_t HelpHighlight;
  std::uint8_t HelpKeysText;
  std::uint8_t HelpKeysHotKey;
  std::uint8_t DialogTitle;
  std::uint8_t DialogWindow;
  std::uint8_t DialogLabel;
  std::uint8_t DialogKeysText;
  std::uint8_t DialogKeysHotKey;
  std::uint8_t PickListText;
  std::uint8_t PickListBar;
  std::uint8_t FieldText;
  std::uint8_t FieldArrow;
  std::uint8_t RadioButton;
  std::uint8_t RadioMark;
  std::uint8_t RadioItem;
  std::uint8_t RadioItemHotKey;
  std::uint8_t RadioItemFocused;
  std::uint8_t RadioItemFocusedHotKey;
  std::uint8_t MessageWindow;
  std::uint8_t MessageText;
  std::uint8_t TransferWindow;
  std::uint8_t TransferText;
  std::uint8_t TransferHighlight;
  std::uint8_t TransferKeysText;
  std::uint8_t TransferKeysHotKey;
  std::uint8_t StatusKeysHotKey;
  std::uint8_t StatusKeysText;

  bool operator==(const ColourScheme&) const = default;
};

extern const ColourScheme kColourScheme;
// Only 07h (normal), 0Fh (bright) and 70h (reverse).
extern const ColourScheme kMonochromeScheme;

// The program's scheme; the colour set until ChooseColourScheme runs.
extern ColourScheme& Scheme;

// The monochrome set on a terminal without colours or with "/B" (any case) in the command
// line, the colour set otherwise.
void ChooseColourScheme();
