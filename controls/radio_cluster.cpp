#include "controls/radio_cluster.h"

#include <algorithm>

#include "host/allocation.h"
#include "host/clock.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"

using namespace host::key_codes;

namespace {

constexpr int kClusterMemoryError = 238;
// The selection mark: a small bullet in the screen's character set.
constexpr char kMark = '\x07';

// Copies as much of text as chars holds; the length copied.
template <std::size_t Capacity>
std::uint8_t Store(const std::string& text, std::array<char, Capacity>& chars) {
  const auto length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
  std::copy_n(text.begin(), length, chars.begin());
  return length;
}

std::string Text(const ClusterButton& button) {
  return std::string(button.text.data(), button.textLength);
}

std::string Description(const ClusterButton& button) {
  return std::string(button.description.data(), button.descriptionLength);
}

host::KeyCode UpperCaseKey(host::KeyCode key) {
  return (key >= 'a' && key <= 'z') ? static_cast<host::KeyCode>(key - 'a' + 'A') : key;
}

// The hot character of the button, or 0 when its hot position lies outside its text.
host::KeyCode HotCharacter(const ClusterButton& button) {
  if (button.hotPosition >= button.textLength) return 0;
  return static_cast<unsigned char>(button.text[button.hotPosition]);
}

}  // namespace

RadioCluster::RadioCluster(std::uint16_t selected, const ClusterPlace& place,
                           const ClusterColours& colours, const DescriptionLine& descriptionLine)
    : place_(place), colours_(colours), descriptionLine_(descriptionLine), selected_(selected) {}

void RadioCluster::AddButton(const std::string& label, int hotPosition,
                             const std::string& description) {
  ClusterButton button{};
  std::string text = " " + label.substr(0, 40);
  if (text.size() < place_.labelWidth + 2u) text.resize(place_.labelWidth + 2u, ' ');
  button.textLength = Store(text, button.text);
  std::string shown = description.substr(0, 80) + ".";
  if (static_cast<int>(shown.size()) < descriptionLine_.width) {
    shown.resize(static_cast<std::size_t>(descriptionLine_.width), ' ');
  }
  button.descriptionLength = Store(shown, button.description);
  button.hotPosition = hotPosition;
  button.number = static_cast<std::uint8_t>(buttons_.size() + 1);
  if (!host::Grew([&] { buttons_.push_back(button); })) host::FatalStop(kClusterMemoryError);
}

void RadioCluster::MarkSelection() {
  if (buttons_.empty()) return;
  // Draw puts the selected number in range; before it there may be no mark to remove.
  if (selected_ >= 1 && selected_ <= buttons_.back().number) {
    // The old mark is removed while selected_ still gives its row. If the focused button is
    // already the selected one, its mark is blanked and written again.
    PutCell(' ', MarkColumn(), RowOf(selected_), colours_.bracket);
  }
  selected_ = buttons_[focusedButton_].number;
  PutCell(kMark, MarkColumn(), RowOf(selected_), colours_.mark);
}

void RadioCluster::Draw() {
  if (buttons_.empty()) return;
  ParkCursor();
  for (const ClusterButton& button : buttons_) {
    WriteAt(Text(button), place_.labelColumn, RowOf(button.number), colours_.normal);
    // Follows WriteAt, which has just written the whole label in the normal attribute.
    FillAttr(place_.labelColumn + button.hotPosition, RowOf(button.number), 1, colours_.hot);
  }
  const std::uint8_t count = buttons_.back().number;
  // The mark's row is computed from this number, so it must name an existing button before the
  // mark is written.
  if (selected_ == 0 || selected_ > count) selected_ = 1;
  for (const ClusterButton& button : buttons_) {
    WriteAt(" ( ) ", place_.markColumn, RowOf(button.number), colours_.bracket);
  }
  // Written after the brackets, whose middle blank would otherwise erase the mark.
  PutCell(kMark, MarkColumn(), RowOf(selected_), colours_.mark);
}

void RadioCluster::Idle() {}

void RadioCluster::Run(host::KeyCode& key) {
  key = 0;
  if (buttons_.empty()) return;
  ParkCursor();
  Highlight(buttons_[focusedButton_]);
  for (;;) {
    key = ReadKeyCode({.call = [this] { Idle(); }, .everyMs = idleEveryMs_});
    SoundKeyClick();
    if (host::IsNamedKey(key)) {
      if (!HandleExtendedKey(key)) break;
    } else if (key == kKeyEnter) {
      MarkSelection();
    } else if (key == kKeyEsc || key == kKeyTab) {
      break;
    } else if (const auto hit = ButtonWithHotCharacter(key)) {
      MoveFocus(*hit);
      MarkSelection();
    }
  }
  RemoveHighlight(buttons_[focusedButton_]);
}

int RadioCluster::RowOf(int number) const { return place_.firstRow + number - 1; }

// In " ( ) " the blank between the brackets is at offset 2.
int RadioCluster::MarkColumn() const { return place_.markColumn + 2; }

void RadioCluster::Highlight(const ClusterButton& button) {
  FillAttr(place_.labelColumn, RowOf(button.number), place_.labelWidth + 2u, colours_.focus);
  FillAttr(place_.labelColumn + button.hotPosition, RowOf(button.number), 1, colours_.focusHot);
  if (descriptionLine_.column == 0 && descriptionLine_.row == 0) return;
  WriteAt(Description(button), descriptionLine_.column, descriptionLine_.row,
          descriptionLine_.attr);
}

void RadioCluster::RemoveHighlight(const ClusterButton& button) {
  FillAttr(place_.labelColumn, RowOf(button.number), place_.labelWidth + 2u, colours_.normal);
  FillAttr(place_.labelColumn + button.hotPosition, RowOf(button.number), 1, colours_.hot);
}

void RadioCluster::MoveFocus(std::size_t to) {
  // Nothing needs repainting here; a single button, which is its own neighbour in the ring, ends
  // up here on every arrow.
  if (to == focusedButton_) return;
  RemoveHighlight(buttons_[focusedButton_]);
  focusedButton_ = to;
  Highlight(buttons_[to]);
}

std::optional<std::size_t> RadioCluster::ButtonWithHotCharacter(host::KeyCode key) const {
  const host::KeyCode wanted = UpperCaseKey(key);
  // With four buttons and the focus at place 2 the search order is 3, 0, 1, 2. Buttons that share
  // a hot character are therefore reached in turn by repeated presses, and a single button is
  // still tested once. The ring needs at least one button, which Run has checked.
  std::size_t place = focusedButton_;
  do {
    place = NextButton(place);
    if (UpperCaseKey(HotCharacter(buttons_[place])) == wanted) return place;
  } while (place != focusedButton_);
  return std::nullopt;
}

bool RadioCluster::HandleExtendedKey(host::KeyCode key) {
  switch (key) {
    case kKeyUp:
    case kKeyLeft:
      MoveFocus(PreviousButton(focusedButton_));
      return true;
    case kKeyDown:
    case kKeyRight:
      MoveFocus(NextButton(focusedButton_));
      return true;
    case kKeyHome:
      MoveFocus(0);
      return true;
    case kKeyEnd:
      MoveFocus(LastButton());
      return true;
    default:
      return false;
  }
}
