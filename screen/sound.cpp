#include "screen/sound.h"

#include "host/seams.h"

namespace {

// A falling or rising run of tones, then silence. The PC stepped every hertz with no delay
// between steps, a sweep as long as the machine took to reprogram the timer; a terminal's
// speaker takes each tone change at once, so the sweeps without delay are played in a few
// coarse steps held a little each, to be heard about as long as on the PC.
struct Sweep {
  unsigned fromHz;
  unsigned toHz;
  unsigned steps;
  unsigned msPerStep;
};

constexpr Sweep kWindowOpen = {500, 5000, 10, 2};
constexpr Sweep kWindowClose = {5000, 500, 10, 2};
constexpr Sweep kKeyClick = {800, 760, 5, 1};
// The refusal already takes 1 ms a step: every hertz, as the PC played it.
constexpr Sweep kRefuse = {850, 800, 51, 1};

void Play(const Sweep& sweep) {
  if (!SoundEffects || !host::TheTerminal().HasSpeaker()) return;
  const int span = static_cast<int>(sweep.toHz) - static_cast<int>(sweep.fromHz);
  const int last = static_cast<int>(sweep.steps) - 1;
  for (int step = 0; step <= last; ++step) {
    host::TheTerminal().Tone(
        static_cast<unsigned>(static_cast<int>(sweep.fromHz) + span * step / last));
    host::TheClock().DelayMs(sweep.msPerStep);
  }
  host::TheTerminal().Tone(0);
}

}  // namespace

void SoundWindowOpen() { Play(kWindowOpen); }

void SoundWindowClose() { Play(kWindowClose); }

void SoundKeyClick() { Play(kKeyClick); }

void SoundRefuse() {
  if (SoundEffects && !host::TheTerminal().HasSpeaker()) {
    host::TheTerminal().Bell();
    return;
  }
  Play(kRefuse);
}
