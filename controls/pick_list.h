// PickList: one line for each file that matches a mask with wildcards, shown in a fixed number
// of lines, with a pick bar that the arrow keys move. A derived type decides how an entry reads
// (FormatEntry); in step mode Run gives control back after every key, so that the caller can
// follow the bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/directory_search.h"
#include "host/key_codes.h"
#include "text/text.h"

// One file found.
struct PickEntry {
  host::SearchRecord searchRecord;
  std::uint16_t number = 0;  // position in the list, from 1
};

// Where the list stands and how it looks. The pick bar starts one column left of the entry
// text.
struct PickListLayout {
  int column;  // of each entry's text
  int row;     // of the first line
  std::uint8_t lines;
  int barWidth;
  std::uint8_t normalAttr;
  std::uint8_t barAttr;
};

class PickList {
 public:
  // A new, empty list; Load fills it from the mask.
  PickList(const std::string& mask, bool stepMode, const PickListLayout& layout);
  // Done: Clear, then the object goes.
  virtual ~PickList();
  PickList(const PickList&) = delete;
  PickList& operator=(const PickList&) = delete;

  // Paint or remove the pick bar on the current entry.
  virtual void ShowBar();
  virtual void HideBar();
  // The text of an entry's line.
  virtual std::string FormatEntry(const PickEntry& entry) const;
  // Called while Run waits for a key, when CallIdleEvery has set its timer; does nothing here.
  virtual void Idle();
  // Idle runs as soon as Run waits and then every ms milliseconds until a key comes; 0 (as a
  // new control has it) stops the timer, and the wait wakes only for a key.
  void CallIdleEvery(std::uint16_t ms) { idleEveryMs_ = ms; }

  // Replaces the mask (cut to 255 characters); the list is not read again.
  void SetMask(const std::string& mask);
  // Fills an empty list from the directory, in the order of the search; a list that holds
  // entries stays as it is. An unreadable directory gives an empty list. Stops the program with
  // error 232 when memory for an entry cannot be had.
  void Load();
  // Writes the lines from the top entry on; only lines that hold an entry are written.
  void Draw();
  // Moves the bar until Tab, Enter, Esc or an extended key it does not handle (after one key in
  // step mode), and gives the last key read. With an empty list it returns at once and key
  // keeps its value.
  void Run(host::KeyCode& key);
  // The search record of the entry under the bar; all zeros with an empty list.
  host::SearchRecord GetCurrent() const;
  std::uint16_t Count() const;
  // The number of the entry under the bar; 0 with an empty list.
  std::uint16_t CurrentIndex() const;
  // Frees every entry; the list stays usable.
  void Clear();

 private:
  std::size_t LastEntry() const { return entries_.size() - 1; }
  void WritePage(std::size_t from);
  void PaintBar(std::uint8_t attr);
  // The places of the entry under the bar and of the one on the first line.
  struct View {
    std::size_t current;
    std::size_t top;
  };
  // Where an extended key moves the bar and the page; none when the key ends the run.
  std::optional<View> MoveCandidates(host::KeyCode key) const;

  // In the order of the search, entry number n at n - 1; the bar stops at both ends.
  std::vector<PickEntry> entries_;
  // The places of the entry under the bar and of the one on the first line.
  std::size_t currentEntry_ = 0;
  std::size_t topEntry_ = 0;
  std::string mask_;
  bool stepMode_;
  PickListLayout layout_;
  std::uint16_t idleEveryMs_ = 0;
};
