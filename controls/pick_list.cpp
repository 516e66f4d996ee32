#include "controls/pick_list.h"

#include <algorithm>
#include <limits>

#include "controls/control_key.h"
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

StoredSearchRecord Stored(const host::SearchRecord& record) {
  StoredSearchRecord stored;
  stored.time = record.time;
  stored.size = record.size;
  stored.nameLength = static_cast<std::uint8_t>(std::min(record.name.size(), stored.name.size()));
  std::copy_n(record.name.begin(), stored.nameLength, stored.name.begin());
  return stored;
}

}  // namespace

host::SearchRecord StoredSearchRecord::Record() const {
  return {.time = time, .size = size, .name = ShortString(name.data(), nameLength)};
}

PickList::PickList(const ShortString& mask, bool stepMode, const PickListLayout& layout)
    : mask_(Short(mask)), stepMode_(stepMode), layout_(layout) {}

PickList::~PickList() { Clear(); }

void PickList::ShowBar() { PaintBar(layout_.barAttr); }

void PickList::HideBar() { PaintBar(layout_.normalAttr); }

ShortString PickList::FormatEntry(const PickEntry& entry) const {
  return entry.searchRecord.Record().name;
}

void PickList::Idle() {}

void PickList::SetMask(const ShortString& mask) { mask_ = Short(mask); }

void PickList::Load() {
  if (firstEntry_ != nullptr) return;
  const std::vector<host::SearchRecord> found = host::FindFiles(mask_);
  for (const host::SearchRecord& record : found) {
    if (firstEntry_ != nullptr && LastEntry()->number == kMostEntries) break;
    PickEntry* entry = host::NewOrNull<PickEntry>();
    if (entry == nullptr) host::FatalStop(kPickListMemoryError);
    entry->searchRecord = Stored(record);
    if (firstEntry_ == nullptr) {
      entry->number = 1;
      entry->nextEntry = entry->previousEntry = entry;
      firstEntry_ = currentEntry_ = topEntry_ = entry;
    } else {
      PickEntry* last = LastEntry();
      entry->number = static_cast<std::uint16_t>(last->number + 1);
      entry->previousEntry = last;
      entry->nextEntry = firstEntry_;
      last->nextEntry = entry;
      firstEntry_->previousEntry = entry;
    }
  }
}

void PickList::Draw() {
  if (firstEntry_ != nullptr) WritePage(topEntry_);
}

void PickList::WritePage(const PickEntry* from) {
  const PickEntry* entry = from;
  for (int line = 0; line < layout_.lines; ++line) {
    WriteAt(FormatEntry(*entry), layout_.column, static_cast<std::uint16_t>(layout_.row + line),
            layout_.normalAttr);
    entry = entry->nextEntry;
    if (entry == firstEntry_) break;
  }
}

void PickList::PaintBar(std::uint8_t attr) {
  if (currentEntry_ == nullptr) return;
  const int row = layout_.row + currentEntry_->number - topEntry_->number;
  FillAttr(static_cast<std::uint16_t>(layout_.column - 1), static_cast<std::uint16_t>(row),
           layout_.barWidth, attr);
}

bool PickList::MoveCandidates(host::KeyCode key, PickEntry*& current, PickEntry*& top) const {
  switch (key) {
    case kKeyHome:
    case kKeyPgUp:
      current = top = firstEntry_;
      return true;
    case kKeyEnd:
    case kKeyPgDn:
      current = LastEntry();
      top = current;
      if (current->number < layout_.lines) {
        top = firstEntry_;
      } else {
        for (int i = 1; i < layout_.lines; ++i) top = top->previousEntry;
      }
      return true;
    case kKeyUp:
      if (current != firstEntry_) {
        current = current->previousEntry;
        if (current->number < top->number) top = top->previousEntry;
      }
      return true;
    case kKeyDown:
      if (current != LastEntry()) {
        current = current->nextEntry;
        if (current->number > top->number + layout_.lines - 1) top = top->nextEntry;
      }
      return true;
    default:
      return false;
  }
}

void PickList::Run(host::KeyCode& key) {
  if (firstEntry_ == nullptr) return;
  ParkCursor();
  ShowBar();
  bool done = false;
  do {
    PickEntry* current = currentEntry_;
    PickEntry* top = topEntry_;
    const ControlKey read = ReadControlKey([this] { Idle(); });
    key = read.code;
    SoundKeyClick();
    if (read.extended) {
      if (!MoveCandidates(key, current, top)) {
        done = true;
      } else {
        if (current != currentEntry_) {
          HideBar();
          currentEntry_ = current;
        }
        if (top != topEntry_) {
          topEntry_ = top;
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
  if (currentEntry_ == nullptr) return {};
  return currentEntry_->searchRecord.Record();
}

std::uint16_t PickList::Count() const { return firstEntry_ == nullptr ? 0 : LastEntry()->number; }

std::uint16_t PickList::CurrentIndex() const {
  return currentEntry_ == nullptr ? 0 : currentEntry_->number;
}

void PickList::Clear() {
  if (firstEntry_ != nullptr) {
    LastEntry()->nextEntry = nullptr;  // open the ring
    for (PickEntry* entry = firstEntry_; entry != nullptr;) {
      PickEntry* next = entry->nextEntry;
      delete entry;
      entry = next;
    }
  }
  firstEntry_ = currentEntry_ = topEntry_ = nullptr;
}
