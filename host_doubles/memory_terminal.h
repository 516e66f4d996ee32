// The in-memory terminal for tests: it keeps what was shown, takes its keys from a script
// on virtual time, and records tones, bells and what was printed on the normal screen.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/terminal.h"
#include "host_doubles/virtual_clock.h"

namespace host {

class MemoryTerminal : public Terminal {
 public:
  explicit MemoryTerminal(VirtualClock& clock) : clock_(clock) {}

  bool Enter() override;
  std::string Problem() override { return enterFails_ ? "no terminal to enter" : ""; }
  void Leave() override { entered_ = false; }
  bool HasColours() override { return colours_; }
  void Show(const TextMemory& memory) override;
  // While the screen is hidden, keys that arrive are dropped and reported by TakeRefusedKeys.
  bool Poll(KeyQueue& queue, int timeoutMs) override;
  bool TakeRefusedKeys() override;
  void Tone(unsigned hz) override { tones_.push_back(hz); }
  void Bell() override { ++bells_; }
  bool HasSpeaker() override { return speaker_; }
  void PrintOnNormalScreen(const Cell* cells, int count) override;

  // Keys that arrive `afterMs` after the current virtual time (all at once, as one burst).
  void TypeAt(std::uint64_t afterMs, std::vector<Keystroke> keys);
  // Keys typed now.
  void Type(std::vector<Keystroke> keys) { TypeAt(0, std::move(keys)); }

  void SetColours(bool colours) { colours_ = colours; }
  void SetSpeaker(bool speaker) { speaker_ = speaker; }
  void SetEnterFails(bool fails) { enterFails_ = fails; }
  // As the real terminal hides the screen behind a notice while it is too small.
  void SetScreenHidden(bool hidden) { screenHidden_ = hidden; }

  bool entered() const { return entered_; }
  int shows() const { return shows_; }
  const TextMemory& shown() const { return shown_; }
  const std::vector<unsigned>& tones() const { return tones_; }
  int bells() const { return bells_; }
  const std::vector<Cell>& printed() const { return printed_; }
  // Keys that arrived and were not yet taken by Poll.
  std::size_t pendingKeys() const { return arrived_.size(); }

 private:
  VirtualClock& clock_;
  bool colours_ = true;
  bool speaker_ = false;
  bool enterFails_ = false;
  bool screenHidden_ = false;
  bool refusedKeys_ = false;
  bool entered_ = false;
  int shows_ = 0;
  TextMemory shown_{};
  std::vector<unsigned> tones_;
  int bells_ = 0;
  std::vector<Cell> printed_;
  std::deque<Keystroke> arrived_;
};

}  // namespace host
