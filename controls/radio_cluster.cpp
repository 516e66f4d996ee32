#include "controls/radio_cluster.h"

#include <algorithm>

#include "controls/control_key.h"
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

template <std::size_t Capacity>
void Store(const ShortString& text, std::uint8_t& length, std::array<char, Capacity>& chars) {
  length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
  std::copy_n(text.begin(), length, chars.begin());
}

ShortString Text(const ClusterButton& button) {
  return ShortString(button.text.data(), button.textLength);
}

ShortString Description(const ClusterButton& button) {
  return ShortString(button.description.data(), button.descriptionLength);
}

host::KeyCode UpperCaseKey(host::KeyCode key) {
  return (key >= 'a' && key <= 'z') ? static_cast<host::KeyCode>(key - 'a' + 'A') : key;
}

// The hot character of the button, or 0 when its hot position lies outside its text.
host::KeyCode HotCharacter(const ClusterButton& button) {
  if (button.hotPosition >= button.textLength) return 0;
  return static_cast<host::KeyCode>(button.text[button.hotPosition]);
}

}  // namespace

RadioCluster::RadioCluster(std::uint16_t selected, const ClusterPlace& place,
                           const ClusterColours& colours, const DescriptionLine& descriptionLine)
    : place_(place), colours_(colours), descriptionLine_(descriptionLine), selected_(selected) {}

RadioCluster::~RadioCluster() {
  if (firstButton_ == nullptr) return;
  firstButton_->previousButton->nextButton = nullptr;  // open the ring
  for (ClusterButton* button = firstButton_; button != nullptr;) {
    ClusterButton* next = button->nextButton;
    delete button;
    button = next;
  }
  firstButton_ = focusedButton_ = nullptr;
}

void RadioCluster::AddButton(const ShortString& label, std::uint8_t hotPosition,
                             const ShortString& description) {
  ClusterButton* button = host::NewOrNull<ClusterButton>();
  if (button == nullptr) host::FatalStop(kClusterMemoryError);

  ShortString text = " " + label.substr(0, 40);
  if (text.size() < place_.labelWidth + 2u) text.resize(place_.labelWidth + 2u, ' ');
  Store(text, button->textLength, button->text);
  ShortString shown = description.substr(0, 80) + ".";
  if (shown.size() < descriptionLine_.width) shown.resize(descriptionLine_.width, ' ');
  Store(shown, button->descriptionLength, button->description);
  button->hotPosition = hotPosition;

  if (firstButton_ == nullptr) {
    button->number = 1;
    button->previousButton = button->nextButton = button;
    firstButton_ = focusedButton_ = button;
    return;
  }
  ClusterButton* last = firstButton_->previousButton;
  button->number = static_cast<std::uint8_t>(last->number + 1);
  button->previousButton = last;
  button->nextButton = firstButton_;
  last->nextButton = button;
  firstButton_->previousButton = button;
}

void RadioCluster::MarkSelection() {
  if (focusedButton_ == nullptr) return;
  // Draw puts the selected number in range; before it there may be no mark to remove.
  if (selected_ >= 1 && selected_ <= firstButton_->previousButton->number) {
    PutCell(' ', MarkColumn(), RowOf(selected_), colours_.bracket);
  }
  selected_ = focusedButton_->number;
  PutCell(kMark, MarkColumn(), RowOf(selected_), colours_.mark);
}

void RadioCluster::Draw() {
  if (firstButton_ == nullptr) return;
  ParkCursor();
  const ClusterButton* button = firstButton_;
  do {
    WriteAt(Text(*button), place_.labelColumn, RowOf(button->number), colours_.normal);
    FillAttr(place_.labelColumn + button->hotPosition, RowOf(button->number), 1, colours_.hot);
    button = button->nextButton;
  } while (button != firstButton_);
  const std::uint8_t count = firstButton_->previousButton->number;
  if (selected_ == 0 || selected_ > count) selected_ = 1;
  do {
    WriteAt(" ( ) ", place_.markColumn, RowOf(button->number), colours_.bracket);
    button = button->nextButton;
  } while (button != firstButton_);
  PutCell(kMark, MarkColumn(), RowOf(selected_), colours_.mark);
}

void RadioCluster::Idle() {}

void RadioCluster::Run(host::KeyCode& key) {
  key = 0;
  if (firstButton_ == nullptr) return;
  ParkCursor();
  Highlight(*focusedButton_);
  for (;;) {
    const ControlKey read = ReadControlKey([this] { Idle(); });
    key = read.code;
    SoundKeyClick();
    if (read.extended) {
      if (!HandleExtendedKey(key)) break;
    } else if (key == kKeyEnter) {
      MarkSelection();
    } else if (key == kKeyEsc || key == kKeyTab) {
      break;
    } else if (ClusterButton* hit = ButtonWithHotCharacter(key)) {
      MoveFocus(hit);
      MarkSelection();
    }
  }
  RemoveHighlight(*focusedButton_);
}

std::uint16_t RadioCluster::RowOf(std::uint16_t number) const {
  return static_cast<std::uint16_t>(place_.firstRow + number - 1);
}

std::uint16_t RadioCluster::MarkColumn() const {
  return static_cast<std::uint16_t>(place_.markColumn + 2);
}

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

void RadioCluster::MoveFocus(ClusterButton* to) {
  if (to == focusedButton_) return;
  RemoveHighlight(*focusedButton_);
  focusedButton_ = to;
  Highlight(*to);
}

ClusterButton* RadioCluster::ButtonWithHotCharacter(host::KeyCode key) const {
  const host::KeyCode wanted = UpperCaseKey(key);
  ClusterButton* button = focusedButton_;
  do {
    button = button->nextButton;
    if (UpperCaseKey(HotCharacter(*button)) == wanted) return button;
  } while (button != focusedButton_);
  return nullptr;
}

bool RadioCluster::HandleExtendedKey(host::KeyCode key) {
  switch (key) {
    case kKeyUp:
    case kKeyLeft:
      MoveFocus(focusedButton_->previousButton);
      return true;
    case kKeyDown:
    case kKeyRight:
      MoveFocus(focusedButton_->nextButton);
      return true;
    case kKeyHome:
      MoveFocus(firstButton_);
      return true;
    case kKeyEnd:
      MoveFocus(firstButton_->previousButton);
      return true;
    default:
      return false;
  }
}
