#include "host/seams.h"

#include "host/host_state.h"

namespace host {
namespace {

// Until main installs the real seams, the program runs on inert ones: a clock on which every
// delay passes at once and a terminal that shows nothing and has no keys, so that code run
// before (a test that forgets to install its own) never touches the user's terminal or waits.
class InertClock : public Clock {
 public:
  std::uint64_t NowMs() override { return now_; }
  void DelayMs(unsigned ms) override { now_ += ms; }
  Date Today() override { return {}; }

 private:
  std::uint64_t now_ = 0;
};

class InertTerminal : public Terminal {
 public:
  bool Enter() override { return true; }
  void Leave() override {}
  bool HasColours() override { return true; }
  void Show(const TextMemory&) override {}
  // Nothing is ever typed: the wait runs out on the clock.
  bool Poll(KeyQueue&, int timeoutMs) override {
    if (timeoutMs > 0) TheClock().DelayMs(static_cast<unsigned>(timeoutMs));
    return false;
  }
  void Tone(unsigned) override {}
  void Bell() override {}
  bool HasSpeaker() override { return false; }
  void PrintOnNormalScreen(const Cell*, int) override {}
};

InertClock& FallbackClock() {
  static InertClock clock;
  return clock;
}

InertTerminal& FallbackTerminal() {
  static InertTerminal terminal;
  return terminal;
}

}  // namespace

Terminal& TheTerminal() {
  Terminal* terminal = TheHostState().terminal;
  return terminal ? *terminal : FallbackTerminal();
}

Clock& TheClock() {
  Clock* clock = TheHostState().clock;
  return clock ? *clock : FallbackClock();
}

void UseTerminal(Terminal& terminal) { TheHostState().terminal = &terminal; }
void UseClock(Clock& clock) { TheHostState().clock = &clock; }

void ShowScreen() { TheTerminal().Show(Video()); }

TextMemory& Video() { return TheHostState().video; }

}  // namespace host
