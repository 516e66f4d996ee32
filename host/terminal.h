// The terminal seam: the text memory goes out, typed keys come in, and the speaker sounds.
// The real implementation is a full-screen ncursesw terminal; the test one is in memory.
#pragma once

#include <string>

#include "host/key_queue.h"
#include "host/text_memory.h"

namespace host {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Enters full-screen mode; false when there is no usable terminal.
  [[nodiscard]] virtual bool Enter() = 0;
  // Why the last Enter failed, in a few words for the user ("standard input is not a
  // terminal"); empty when it did not fail.
  virtual std::string Problem() { return {}; }
  // Leaves full-screen mode: the user's screen, cursor and scrollback come back.
  virtual void Leave() = 0;
  // False on a terminal without colours, which counts as the monochrome adapter.
  virtual bool HasColours() = 0;

  // Shows the text memory: only the cells that changed since the last showing are sent.
  virtual void Show(const TextMemory& memory) = 0;

  // Waits at most timeoutMs (0: only looks) for typed input, decodes what arrived and pushes
  // the key codes into `queue`. True when at least one key was pushed.
  virtual bool Poll(KeyQueue& queue, int timeoutMs) = 0;
  // True once after Poll dropped typed keys because the screen could not be seen (a notice
  // stood in its place), so that the keyboard sounds the refusal.
  virtual bool TakeRefusedKeys() { return false; }

  // Sounds the speaker at hz (0 silences it); a terminal without a speaker stays silent.
  virtual void Tone(unsigned hz) = 0;
  // Rings the terminal bell: the refusal sound where there is no speaker.
  virtual void Bell() = 0;
  // True where Tone reaches a real speaker (the Linux console).
  virtual bool HasSpeaker() = 0;

  // Writes rows of cells (a multiple of 80) on the normal screen, after Leave, so that they
  // stay after the program has ended: the fatal-error report.
  virtual void PrintOnNormalScreen(const Cell* cells, int count) = 0;
};

}  // namespace host
