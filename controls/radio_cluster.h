// RadioCluster: a column of radio buttons of which exactly one is selected. Each button is a
// row of brackets " ( ) ", which hold the mark on the selected button, and a label with a hot
// character. The arrows move the focus; Enter or a hot character selects, so the focus and the
// selection are apart. The focused button's description shows on a description line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/key_codes.h"
#include "text/text.h"

// One button.
struct ClusterButton {
  // The label as shown: a blank, the label, blanks to label width + 2 characters.
  std::uint8_t textLength;
  std::array<char, 40> text;
  int hotPosition;  // of the hot character within the label, from 1
  // The description as shown: the caller's text, a period, blanks to the description width.
  std::uint8_t descriptionLength;
  std::array<char, 80> description;
  std::uint8_t number;  // position in the order of adding, from 1
};

// Where the buttons stand: the brackets start at markColumn (the mark two columns further
// right), button n on row firstRow + n - 1, its label text from labelColumn, labelWidth + 2
// cells wide.
struct ClusterPlace {
  int markColumn;
  int firstRow;
  int labelColumn;
  int labelWidth;
};

struct ClusterColours {
  std::uint8_t bracket;  // the brackets, and the blank that replaces a removed mark
  std::uint8_t mark;
  std::uint8_t normal;  // label of a button without the focus
  std::uint8_t hot;
  std::uint8_t focus;  // label of the focused button
  std::uint8_t focusHot;
};

// Column and row both 0: no description line.
struct DescriptionLine {
  int column;
  int row;
  int width;
  std::uint8_t attr;
};

class RadioCluster {
 public:
  // A cluster without buttons; selected is the number to preselect (out of range: button 1,
  // from Draw on).
  RadioCluster(std::uint16_t selected, const ClusterPlace& place, const ClusterColours& colours,
               const DescriptionLine& descriptionLine);
  virtual ~RadioCluster() = default;
  RadioCluster(const RadioCluster&) = delete;
  RadioCluster& operator=(const RadioCluster&) = delete;

  // Selects the focused button and moves the mark to it.
  virtual void MarkSelection();
  // Writes every button and the mark; no focus highlight. Nothing without buttons.
  virtual void Draw();
  // Called while Run waits for a key, when CallIdleEvery has set its timer; does nothing here.
  virtual void Idle();
  // Idle runs as soon as Run waits and then every ms milliseconds until a key comes; 0 (as a
  // new control has it) stops the timer, and the wait wakes only for a key.
  void CallIdleEvery(std::uint16_t ms) { idleEveryMs_ = ms; }

  // Appends a button; the label is cut to 40 characters, the description to 80. The first
  // button added gets the focus. Stops the program with error 238 when memory is exhausted.
  void AddButton(const std::string& label, int hotPosition, const std::string& description);
  // Highlights the focused button and takes keys until Tab, Esc or an extended key other than
  // the arrows, Home and End; gives that key (0 at once without buttons). Enter never ends a
  // run. No label is highlighted afterwards; the description line keeps the last one.
  void Run(host::KeyCode& key);
  std::uint16_t Selected() const { return selected_; }

 private:
  // The row of button number; the column of the mark, between the brackets.
  int RowOf(int number) const;
  int MarkColumn() const;
  void Highlight(const ClusterButton& button);
  void RemoveHighlight(const ClusterButton& button);
  std::size_t LastButton() const { return buttons_.size() - 1; }
  // The ring's neighbours of the button at place.
  std::size_t NextButton(std::size_t place) const { return place == LastButton() ? 0 : place + 1; }
  std::size_t PreviousButton(std::size_t place) const {
    return place == 0 ? LastButton() : place - 1;
  }
  void MoveFocus(std::size_t to);
  // The place of the button whose hot character is key (either case), searched from the button
  // after the focused one along the ring, the focused one last; none without a hit.
  std::optional<std::size_t> ButtonWithHotCharacter(host::KeyCode key) const;
  // Moves the focus for an extended key; false when the key ends the run.
  bool HandleExtendedKey(host::KeyCode key);

  ClusterPlace place_;
  ClusterColours colours_;
  DescriptionLine descriptionLine_;
  std::uint16_t selected_;
  // In the order of adding. They form a ring: the last button's next is the first, the first
  // button's previous is the last.
  std::vector<ClusterButton> buttons_;
  std::size_t focusedButton_ = 0;  // its place in buttons_
  std::uint16_t idleEveryMs_ = 0;
};
