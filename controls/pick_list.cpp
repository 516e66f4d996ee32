#include "controls/pick_list.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "host/allocation.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"

using namespace host::key_codes;

namespace {

constexpr int kPickListMemoryError = 232;
// The numbers are 16-bit; a directory with more files shows the first 65535.
constexpr std::uint16_t kMostEntries = std::numeric_limits<std::uint16_t>::max();

}  // namespace

PickList::PickList(const std::string& mask, bool stepMode, const PickListLayout& layout)
    : mask_(Short(mask)), stepMode_(stepMode), layout_(layout) {}

PickList::~PickList() { Clear(); }

void PickList::ShowBar() { PaintBar(layout_.barAttr); }

void PickList::HideBar() { PaintBar(layout_.normalAttr); }

std::string PickList::FormatEntry(const PickEntry& entry) const { return entry.searchRecord.name; }

void PickList::Idle() {}

void PickList::SetMask(const std::string& mask) { mask_ = Short(mask); }

void PickList::Load() {
  if (!entries_.empty()) return;
  std::vector<host::SearchRecord> found = host::FindFiles(mask_);
  for (host::SearchRecord& record : found) {
    // Tested before the number is formed, so entries_.size() + 1 is at most 65535 and fits 16
    // bits.
    if (entries_.size() == kMostEntries) break;
    const auto number = static_cast<std::uint16_t>(entries_.size() + 1);
    if (!host::Grew([&] { entries_.push_back({std::move(record), number}); })) {
      host::FatalStop(kPickListMemoryError);
    }
  }
  currentEntry_ = topEntry_ = 0;
}

void PickList::Draw() {
  if (!entries_.empty()) WritePage(topEntry_);
}

void PickList::WritePage(std::size_t from) {
  const std::size_t end = std::min(from + layout_.lines, entries_.size());
  for (std::size_t entry = from; entry < end; ++entry) {
    WriteAt(FormatEntry(entries_[entry]), layout_.column,
            layout_.row + static_cast<int>(entry - from), layout_.normalAttr);
  }
}

void PickList::PaintBar(std::uint8_t attr) {
  if (entries_.empty()) return;
  // Holds only while the current entry lies on the shown page; with layout row 5, entry place 12
  // and top 10 the bar is on row 7.
  const int row = layout_.row + static_cast<int>(currentEntry_ - topEntry_);
  FillAttr(layout_.column - 1, row, layout_.barWidth, attr);
}

std::optional<PickList::View> PickList::MoveCandidates(host::KeyCode key) const {
  View view{currentEntry_, topEntry_};
  auto& [current, top] = view;
  switch (key) {
    case kKeyHome:
    case kKeyPgUp:
      current = top = 0;
      return view;
    case kKeyEnd:
    case kKeyPgDn:
      current = LastEntry();
      // Puts the last entry on the last line: 30 entries on 10 lines give current 29 and top 20,
      // while a list shorter than the page keeps top 0.
      top = current + 1 < layout_.lines ? 0 : current + 1 - std::max<std::size_t>(layout_.lines, 1);
      return view;
    case kKeyUp:
      if (current != 0) {
        --current;
        if (current < top) --top;
      }
      return view;
    case kKeyDown:
      if (current != LastEntry()) {
        ++current;
        // Scrolls one line when the bar passes the page: with 10 lines and top 0, moving to place
        // 10 gives 11 > 10, so top becomes 1.
        if (current + 1 > top + layout_.lines) ++top;
      }
      return view;
    default:
      return std::nullopt;
  }
}

void PickList::Run(host::KeyCode& key) {
  if (entries_.empty()) return;
  ParkCursor();
  ShowBar();
  bool done = false;
  do {
    key = ReadKeyCode({.call = [this] { Idle(); }, .everyMs = idleEveryMs_});
    SoundKeyClick();
    if (host::IsNamedKey(key)) {
      const std::optional<View> moved = MoveCandidates(key);
      if (!moved) {
        done = true;
      } else {
        if (moved->current != currentEntry_) {
          HideBar();
          currentEntry_ = moved->current;
        }
        if (moved->top != topEntry_) {
          topEntry_ = moved->top;
          WritePage(topEntry_);
        }
        ShowBar();
      }
    } else if (key == kKeyTab || key == kKeyEnter || key == kKeyEsc) {
      done = true;
    }
  } while (!done && !stepMode_);
  HideBar();
}

host::SearchRecord PickList::GetCurrent() const {
  if (entries_.empty()) return {};
  return entries_[currentEntry_].searchRecord;
}

std::uint16_t PickList::Count() const { return static_cast<std::uint16_t>(entries_.size()); }

std::uint16_t PickList::CurrentIndex() const {
  return entries_.empty() ? 0 : entries_[currentEntry_].number;
}

void PickList::Clear() {
  entries_ = std::vector<PickEntry>();  // gives the memory back, as clear() would not
  currentEntry_ = topEntry_ = 0;
}
