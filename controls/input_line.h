// InputLine: a one-line text field that shows a window of a fixed number of cells onto a text
// that may be longer, scrolls sideways as the cursor moves, marks hidden text with arrows at
// its edges and offers a small set of editing keys. It edits until a key it does not handle
// itself, and gives that key back so that the dialog around it decides what follows.
#pragma once

#include <bitset>
#include <cstdint>

#include "host/key_codes.h"
#include "host/text_memory.h"
#include "text/text.h"

// A set of 8-bit characters: the characters that are typed into a field.
using CharSet = std::bitset<256>;

// A field's place on the screen, its sizes and its rules. A maximum length below the width
// becomes the width; neither goes past 255, the longest text.
struct InputLineOptions {
  int column = 1;
  int row = 1;
  int maxLength = 0;
  int width = 0;  // the cells shown
  CharSet allowedChars{};
  bool autoExit = false;  // typing the last character that fits ends the edit as Enter does
  bool upperCase = false;
  std::uint8_t textAttr = 0;
  std::uint8_t arrowAttr = 0;
};

class InputLine {
 public:
  // Create the field once its window is on the screen: a scrolling field (width less than its
  // maximum length) saves the cells just left and right of it.
  InputLine(const std::string& text, const InputLineOptions& options);
  // Done: a scrolling field puts its edge cells back; the cursor is parked.
  virtual ~InputLine();
  InputLine(const InputLine&) = delete;
  InputLine& operator=(const InputLine&) = delete;

  // Called while Edit waits for a key, when CallIdleEvery has set its timer; does nothing here.
  virtual void Idle();
  // Idle runs as soon as Edit waits and then every ms milliseconds until a key comes; 0 (as a
  // new control has it) stops the timer, and the wait wakes only for a key.
  void CallIdleEvery(std::uint16_t ms) { idleEveryMs_ = ms; }

  // Writes the field and places the cursor.
  void Draw();
  // Edits until a key ends the edit, and gives that key.
  void Edit(host::KeyCode& key);
  std::string GetText() const;
  // Replaces the text (cut to the maximum length), cursor and view to the start; no redraw.
  void SetText(const std::string& text);

 private:
  bool Scrolls() const { return width_ < maxLength_; }
  void ShowModeCursor() const;
  void PlaceFieldCursor() const;
  // Handles an extended key; false when the key ends the edit.
  bool HandleExtendedKey(host::KeyCode key);
  // Types ch into the text; true when that ends the edit (auto exit).
  bool Type(char ch);
  void WordLeft();
  void WordRight();

  std::string text_;
  int column_;
  int row_;
  int width_;
  int maxLength_;
  CharSet allowedChars_;
  bool autoExit_;
  bool upperCase_;
  std::uint8_t textAttr_;
  std::uint8_t arrowAttr_;
  bool insertMode_ = true;
  // From 1; maxLength_ + 1 (up to 256) stands behind the last character of a full field.
  int cursorPosition_ = 1;
  int firstVisible_ = 1;
  host::Cell leftEdge_{};
  host::Cell rightEdge_{};
  std::uint16_t idleEveryMs_ = 0;
};
