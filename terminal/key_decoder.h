// Turns the bytes a terminal sends into the PC's keystrokes: escape sequences of xterm, tmux,
// screen, rxvt, PuTTY and the Linux console, control characters, UTF-8 characters, which
// become their code-page-437 character, and bracketed pastes, which give characters only.
// Keys without a code are dropped.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/keystroke.h"

namespace terminal {

class KeyDecoder {
 public:
  // Adds a sequence that the terminal database names for a key; it is matched before the
  // built-in forms. Only sequences that start with Esc are taken.
  void AddSequence(std::string_view bytes, host::KeyCode key);

  // Decodes the bytes that arrived and appends the keys to `keys`. An escape sequence or a
  // UTF-8 character cut off at the end is held until more bytes come or Flush.
  void Feed(std::string_view bytes, std::vector<host::Keystroke>& keys);

  // True while the start of a sequence is held, or a paste has not ended.
  bool Holding() const { return !held_.empty() || discarding_ || pasting_; }

  // The escape delay has passed without more bytes: a held lone Esc is the Esc key, a held
  // incomplete sequence is dropped, and a paste whose end marker did not come is over.
  void Flush(std::vector<host::Keystroke>& keys);

 private:
  void Decode(bool final, std::vector<host::Keystroke>& keys);

  std::string held_;
  // Inside a sequence too long to be a key: bytes are dropped up to its final byte.
  bool discarding_ = false;
  // Between a paste's start and end markers: the bytes are text, marked as pasted.
  bool pasting_ = false;
  std::vector<std::pair<std::string, host::KeyCode>> added_;
};

// The terminal database's capability names of the keys that have a code (kcub1 Left, kLFT5
// Ctrl-Left, ...), so that the terminal's own sequences are looked up at run time.
struct NamedKey {
  const char* capability;
  host::KeyCode key;
};
std::span<const NamedKey> TerminalDatabaseKeys();

// Decodes a complete burst of input (Feed, then Flush): the keys it holds.
std::vector<host::Keystroke> DecodeKeys(std::string_view bytes);

}  // namespace terminal
