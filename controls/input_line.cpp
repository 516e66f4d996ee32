/*
 * Edits one line of text in a row of cells. Edit reads keys in a loop, passing extended keys to
 * HandleExtendedKey and allowed characters to Type; both change text_ and cursorPosition_ and then
 * call Draw, which moves firstVisible_ after the cursor and repaints. The steps rely on
 * cursorPosition_ lying between 1 and the text's length + 1. Edit itself paints nothing until a
 * key changes something, so Draw comes first, and again after SetText.
 */
#include "controls/input_line.h"

#include <algorithm>

#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"

using namespace host::key_codes;

namespace {

constexpr char kLeftArrow = '\x11';
constexpr char kRightArrow = '\x10';
constexpr int kLongestText = static_cast<int>(kTextCapacity);

std::string CutTo(const std::string& text, std::size_t length) {
  return text.substr(0, std::min(length, text.size()));
}

}  // namespace

// width_ is set before maxLength_ because it is the lower bound there: a width of 20 with a
// maximum of 10 gives a maximum of 20.
InputLine::InputLine(const std::string& text, const InputLineOptions& options)
    : text_(CutTo(text, kTextCapacity)),
      column_(options.column),
      row_(options.row),
      width_(std::clamp(options.width, 0, kLongestText)),
      maxLength_(std::clamp(options.maxLength, width_, kLongestText)),
      allowedChars_(options.allowedChars),
      autoExit_(options.autoExit),
      upperCase_(options.upperCase),
      textAttr_(options.textAttr),
      arrowAttr_(options.arrowAttr) {
  // A second cut, since text_ is initialized before maxLength_ is known.
  text_ = CutTo(text_, maxLength_);
  BlockCursor();
  // Taken before the first Draw, which may put arrows over these two cells.
  if (Scrolls()) {
    leftEdge_ = GetCell(column_ - 1, row_);
    rightEdge_ = GetCell(column_ + width_, row_);
  }
}

InputLine::~InputLine() {
  if (Scrolls()) {
    PutCell(static_cast<char>(leftEdge_.ch), column_ - 1, row_, leftEdge_.attr);
    PutCell(static_cast<char>(rightEdge_.ch), column_ + width_, row_, rightEdge_.attr);
  }
  ParkCursor();
}

void InputLine::Idle() {}

void InputLine::Draw() {
  if (cursorPosition_ < firstVisible_) {
    firstVisible_ = cursorPosition_;
  } else if (cursorPosition_ > firstVisible_ + width_ - 1) {
    // Behind a full field the cursor is shown on the last character, one cell further left.
    firstVisible_ = cursorPosition_ - width_ + (cursorPosition_ <= maxLength_ ? 1 : 0);
  }
  std::string shown =
      CopyText(text_, static_cast<std::int16_t>(firstVisible_), static_cast<std::int16_t>(width_));
  // The blanks wipe out what a longer text left in the field.
  shown += Spaces(static_cast<std::uint8_t>(width_ - shown.size()));
  WriteAt(shown, column_, row_, textAttr_);
  if (Scrolls()) {
    const int left = column_ - 1;
    const int right = column_ + width_;
    if (firstVisible_ > 1) {
      PutCell(kLeftArrow, left, row_, arrowAttr_);
    } else {
      PutCell(static_cast<char>(leftEdge_.ch), left, row_, leftEdge_.attr);
    }
    // The sum is the number of the last character in view: 10 cells from character 1 end at 10, so
    // an 11th brings up the arrow.
    if (text_.size() > static_cast<std::size_t>(firstVisible_ + width_ - 1)) {
      PutCell(kRightArrow, right, row_, arrowAttr_);
    } else {
      PutCell(static_cast<char>(rightEdge_.ch), right, row_, rightEdge_.attr);
    }
  }
  PlaceFieldCursor();
}

void InputLine::Edit(host::KeyCode& key) {
  ShowModeCursor();
  PlaceFieldCursor();
  for (;;) {
    key = ReadKeyCode({.call = [this] { Idle(); }, .everyMs = idleEveryMs_});
    SoundKeyClick();
    if (host::IsNamedKey(key)) {
      if (!HandleExtendedKey(key)) return;
      continue;
    }
    // The set is asked before the switch below, so a control code that is in the set is typed and
    // does not act as a key.
    if (allowedChars_[key]) {
      if (Type(static_cast<char>(key))) {
        // An automatic exit looks to the caller just like Enter.
        key = kKeyEnter;
        return;
      }
      continue;
    }
    switch (key) {
      case kKeyEnter:
      case kKeyEsc:
      case kKeyTab:
        return;
      case kKeyCtrlY:
        text_.clear();
        cursorPosition_ = 1;
        Draw();
        break;
      case kKeyCtrlT:
        // Drops everything from the cursor on: at position 4 the first three characters stay.
        text_ = CutTo(text_, cursorPosition_ - 1u);
        Draw();
        break;
      case kKeyBackspace:
        if (cursorPosition_ == 1) {
          SoundRefuse();
          break;
        }
        // Stepping back first makes the erased character the one before the old cursor: from
        // position 4 it is the third.
        --cursorPosition_;
        text_.erase(cursorPosition_ - 1u, 1);
        Draw();
        break;
      default:
        break;
    }
  }
}

std::string InputLine::GetText() const { return text_; }

void InputLine::SetText(const std::string& text) {
  text_ = CutTo(CutTo(text, kTextCapacity), maxLength_);
  // A position kept from a longer text could lie past the new end, where the editing steps would
  // index outside the text.
  cursorPosition_ = 1;
  firstVisible_ = 1;
}

void InputLine::ShowModeCursor() const {
  if (insertMode_) {
    BlockCursor();
  } else {
    UnderlineCursor();
  }
}

void InputLine::PlaceFieldCursor() const {
  const int behindFullField = cursorPosition_ == maxLength_ + 1 ? 1 : 0;
  PlaceCursor(column_ + cursorPosition_ - firstVisible_ - behindFullField, row_);
}

bool InputLine::HandleExtendedKey(host::KeyCode key) {
  const int length = static_cast<int>(text_.size());
  const int behindFullField = maxLength_ + 1;
  switch (key) {
    case kKeyIns:
      insertMode_ = !insertMode_;
      ShowModeCursor();
      break;
    case kKeyHome:
      cursorPosition_ = 1;
      break;
    case kKeyEnd:
      cursorPosition_ = length + 1;
      break;
    case kKeyLeft:
      // The floor of 1 matters for a maximum length of 1, where two steps back from position 2
      // would give 0.
      if (cursorPosition_ == behindFullField) {
        // Shown on the last character there: two positions are one cell on the screen.
        cursorPosition_ = std::max(cursorPosition_ - 2, 1);
      } else if (cursorPosition_ > 1) {
        --cursorPosition_;
      }
      break;
    case kKeyRight:
      if (cursorPosition_ <= length) ++cursorPosition_;
      break;
    case kKeyDel:
      // The cursor is shown on the last character here, so that is the one deleted.
      if (cursorPosition_ == behindFullField) {
        --cursorPosition_;
        text_.erase(cursorPosition_ - 1u, 1);
      } else if (cursorPosition_ <= length) {
        text_.erase(cursorPosition_ - 1u, 1);
      }
      break;
    case kKeyCtrlLeft:
      WordLeft();
      break;
    case kKeyCtrlRight:
      WordRight();
      break;
    // Returns before Draw, leaving text and cursor as they were for the caller.
    default:
      return false;
  }
  Draw();
  return true;
}

bool InputLine::Type(char ch) {
  // Edit asks the set about the key as typed, so lower-case letters must be in it to arrive here.
  if (upperCase_) ch = UpperCaseLetter(ch);
  const bool behindFullField = cursorPosition_ == maxLength_ + 1;
  // Insert mode refuses a full text wherever the cursor is, as no character can move along;
  // overwriting refuses only behind the last one.
  if ((insertMode_ && static_cast<int>(text_.size()) == maxLength_) || behindFullField) {
    if (!insertMode_ && behindFullField) {
      // The last character is still replaced, as the cursor is shown on it: with a maximum of 8,
      // position 9 writes index 7. The cursor stays and the refusal sounds all the same.
      text_[cursorPosition_ - 2u] = ch;
      Draw();
    }
    SoundRefuse();
    return false;
  }
  const std::size_t at = cursorPosition_ - 1u;
  if (at == text_.size()) {
    text_ += ch;
  } else if (insertMode_) {
    text_.insert(at, 1, ch);
  } else {
    text_[at] = ch;
  }
  ++cursorPosition_;
  Draw();
  // Depends on the cursor, not on the length: an insertion in the middle that fills the text does
  // not end the edit.
  return autoExit_ && cursorPosition_ == maxLength_ + 1;
}

// The characters are numbered from 1, as the cursor positions are.
void InputLine::WordLeft() {
  const int length = static_cast<int>(text_.size());
  int p = cursorPosition_;
  if (length == 0 || p <= 1) return;
  const auto blank = [this](int at) { return text_[at - 1u] == ' '; };
  // Behind the end, step onto the last character so that blank has one to look at. At a word's
  // start, step onto the blank before it, or the cursor would come back to where it was.
  if (p > length) {
    --p;
  } else if (blank(p - 1)) {
    --p;
  }
  while (p > 1 && blank(p)) --p;
  while (p > 1 && !blank(p)) --p;
  // Above 1 the scan stopped on the blank before the word. In "ab cd" position 5 goes to 3 and
  // back up to 4.
  if (p > 1) ++p;
  cursorPosition_ = p;
}

void InputLine::WordRight() {
  const int length = static_cast<int>(text_.size());
  int p = cursorPosition_;
  if (length == 0 || p > length) return;
  const auto blank = [this](int at) { return text_[at - 1u] == ' '; };
  while (p < length && !blank(p)) ++p;
  while (p < length && blank(p)) ++p;
  // No later word was found before the last character, so go behind the text: in "ab cd" position
  // 1 leads to 4, and 4 to 6.
  if (p == length) ++p;
  cursorPosition_ = p;
}
