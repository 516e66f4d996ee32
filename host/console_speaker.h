// The PC speaker of a Linux virtual console, reached through the console's tone control on
// the terminal's file descriptor. Elsewhere there is none and tones stay silent.
#pragma once

namespace host {

class ConsoleSpeaker {
 public:
  // Looks for the speaker behind `fd` (the console's terminal); false when there is none.
  bool Open(int fd);
  bool Present() const { return fd_ >= 0; }
  // Sounds hz (0 silences); does nothing without a speaker.
  void Tone(unsigned hz);

 private:
  int fd_ = -1;
};

}  // namespace host
