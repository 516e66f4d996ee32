// The real terminal: the text memory shown full-screen through ncursesw, keys read raw from the
// terminal and decoded by the program itself, and the Linux console's speaker.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/console_speaker.h"
#include "host/terminal.h"
#include "terminal/key_decoder.h"

struct screen;  // ncurses' SCREEN

namespace terminal {

class NcursesTerminal : public host::Terminal {
 public:
  NcursesTerminal() = default;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;
  ~NcursesTerminal() override;

  // False when standard input and output are not one usable terminal; Problem then says why.
  // ncurses starts only once the terminal database knows the terminal and its cursor addressing.
  bool Enter() override;
  std::string Problem() override { return problem_; }
  // On a terminal without an alternate screen the screen is cleared, so that what follows does
  // not stand on the program's last screen.
  void Leave() override;
  bool HasColours() override { return colours_ > 0; }
  // Draws the cells that changed since the last showing; on a terminal smaller than 80x25 it
  // shows a notice instead and keeps the memory for when the terminal is large enough.
  void Show(const host::TextMemory& memory) override;
  // Blocks on the terminal and on the end request; a resize redraws the screen. When the
  // terminal goes away the end is requested and the result is false. Keys that arrive while
  // the notice stands in place of the screen are dropped (TakeRefusedKeys).
  bool Poll(host::KeyQueue& queue, int timeoutMs) override;
  bool TakeRefusedKeys() override;
  void Tone(unsigned hz) override;
  void Bell() override;
  bool HasSpeaker() override;
  void PrintOnNormalScreen(const host::Cell* cells, int count) override;

 private:
  bool Start();
  void LearnTerminal();
  void TakeResize();
  void Draw();
  void DrawNotice();
  void PutCell(int index);
  short PairFor(int foreground, int background);
  void PlaceCursor();
  bool ReadInput(std::vector<host::Keystroke>& keys);
  bool ScreenHidden() const;
  bool MoveOrDrop(std::vector<host::Keystroke>& decoded, std::vector<host::Keystroke>& keys);

  screen* screen_ = nullptr;
  bool entered_ = false;
  bool gone_ = false;
  std::string problem_;
  std::string clearBytes_;  // clears the screen at the end where there is no alternate screen
  std::string pasteOn_;     // bracketed paste on and off; empty where the terminal lacks it
  std::string pasteOff_;
  bool refusedKeys_ = false;
  int colours_ = 0;
  std::array<short, 16 * 8> pairs_{};  // by foreground * 8 + background; 0 when not made yet
  int nextPair_ = 1;

  host::TextMemory memory_{};
  std::array<host::Cell, host::kCells> shown_{};
  bool redrawAll_ = true;
  bool noticeShown_ = false;

  bool cursorStyleSequences_ = false;
  bool cursorStyleSent_ = false;
  // The style to send again: the shape changed, or showing the cursor reset its blinking.
  bool cursorStyleStale_ = true;
  host::CursorShape styleShown_ = host::CursorShape::Hidden;
  int visibility_ = -1;

  KeyDecoder decoder_;
  int escapeDelayMs_ = 25;
  long long lastInputMs_ = 0;
  std::chrono::steady_clock::time_point lastEmptyLook_{};  // a look without waiting found nothing

  host::ConsoleSpeaker speaker_;
  bool speakerChecked_ = false;
};

}  // namespace terminal
