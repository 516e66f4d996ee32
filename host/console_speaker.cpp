#include "host/console_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>

namespace host {
namespace {

// The PC's timer runs at 1193180 Hz; the speaker sounds at that rate divided by a 16-bit count.
constexpr unsigned long kTimerHz = 1193180;

int SetTone(int fd, unsigned long count) {
  int result;
  do {
    result = ioctl(fd, KIOCSOUND, count);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool ConsoleSpeaker::Open(int fd) {
  fd_ = (fd >= 0 && SetTone(fd, 0) == 0) ? fd : -1;
  return Present();
}

void ConsoleSpeaker::Tone(unsigned hz) {
  if (fd_ < 0) return;
  const unsigned long count = hz == 0 ? 0 : std::clamp(kTimerHz / hz, 1ul, 65535ul);
  SetTone(fd_, count);
}

}  // namespace host
