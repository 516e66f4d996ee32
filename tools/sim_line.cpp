#include "sim_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <string>

namespace sim {
namespace {

constexpr long long kPollNs = 5'000'000;  // how often a closed line is looked at again

volatile sig_atomic_t stopSignal = 0;
// Readable once a stop signal came, so that a wait in poll wakes even when the signal struck
// just before it began.
int stopPipe[2] = {-1, -1};

void OnStopSignal(int signal) {
  const int savedErrno = errno;  // the signal may strike between a call and its errno test
  stopSignal = signal;
  if (stopPipe[1] >= 0) {
    const char byte = 1;
    const ssize_t ignored = write(stopPipe[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

bool Stopped() { return stopSignal != 0; }

void SleepUntil(long long deadlineNs) {
  const timespec at{static_cast<time_t>(deadlineNs / 1'000'000'000LL),
                    static_cast<long>(deadlineNs % 1'000'000'000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR && !Stopped()) {
  }
}

int MsUntil(long long deadlineNs) {
  const long long left = deadlineNs - NowNs();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>((left + 999'999) / 1'000'000, 1'000'000));
}

void MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

char FramedByte(Framing framing, char byte) {
  const auto value = static_cast<unsigned char>(byte);
  const unsigned low = value & 0x7Fu;
  const bool oddBits = std::popcount(low) % 2 != 0;
  switch (framing) {
    case Framing::Same:
      return byte;
    case Framing::EvenParity:
      return static_cast<char>(low | (oddBits ? 0x80u : 0u));
    case Framing::OddParity:
      return static_cast<char>(low | (oddBits ? 0u : 0x80u));
    case Framing::MarkParity:
      return static_cast<char>(low | 0x80u);
    case Framing::OtherSpeed:
      // E0h to FFh: no control code, digit or letter of the link, with bit 7 or without it.
      return static_cast<char>(0xE0u | (value & 0x1Fu));
  }
  return byte;
}

char UnframedByte(Framing framing, char byte) {
  switch (framing) {
    case Framing::Same:
      return byte;
    case Framing::EvenParity:
    case Framing::OddParity:
    case Framing::MarkParity:
      return static_cast<char>(byte & 0x7F);
    case Framing::OtherSpeed:
      return FramedByte(framing, byte);
  }
  return byte;
}

void StopOnSignals() {
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    stopPipe[0] = stopPipe[1] = -1;
  }
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &stop, nullptr);
}

std::string StopReason() {
  switch (stopSignal) {
    case 0:
      return "";
    case SIGTERM:
      return "stopped by SIGTERM";
    case SIGINT:
      return "stopped by SIGINT";
    case SIGHUP:
      return "stopped by SIGHUP";
    default:
      return "stopped by signal " + std::to_string(stopSignal);
  }
}

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long long MsFromNow(long ms) { return NowNs() + static_cast<long long>(ms) * 1'000'000LL; }

Line::~Line() { PullPlug(); }

bool Line::Create(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = "cannot create a pseudo-terminal";
    return false;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) {
    error = "the pseudo-terminal has no name";
    return false;
  }
  name_ = name;
  // Opening the slave once leaves it raw for a PC that reads before it sets the line up (the
  // master has no settings of its own), and once it is closed the master reports a hang-up for
  // as long as the PC does not hold it.
  const int slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) {
    error = "cannot open " + name_;
    return false;
  }
  MakeRaw(slave);
  close(slave);
  return true;
}

bool Line::PcHoldsLine() {
  if (master_ < 0) return false;
  pollfd p{master_, 0, 0};
  return poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool Line::WaitForPc(long long deadlineNs) {
  for (;;) {
    // Stopped, it never has the PC, so that a job that starts over when the PC lets go ends.
    if (Stopped()) return false;
    if (PcHoldsLine()) return true;
    if (master_ < 0 || NowNs() >= deadlineNs) return false;
    SleepUntil(std::min(NowNs() + kPollNs, deadlineNs));
  }
}

bool Line::HeldFor(long ms) {
  const long long deadline = MsFromNow(ms);
  while (NowNs() < deadline) {
    if (!PcHoldsLine() || Stopped()) return false;
    SleepUntil(std::min(NowNs() + kPollNs, deadline));
  }
  return PcHoldsLine() && !Stopped();
}

void Line::WaitForPcToLeave(long long deadlineNs) {
  while (PcHoldsLine() && !Stopped() && NowNs() < deadlineNs) {
    // Whatever the PC still sends is read and dropped, so its writes never block.
    ReadByte(std::min(NowNs() + kPollNs, deadlineNs));
  }
}

int Line::ReadByte(long long deadlineNs) {
  if (Stopped()) return kClosed;
  while (unreadAt_ >= unread_.size()) {
    if (master_ < 0) return kClosed;
    pollfd p[] = {{master_, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    const int ready = poll(p, 2, MsUntil(deadlineNs));
    if (Stopped()) return kClosed;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return kTimeout;
    if ((p[0].revents & POLLIN) == 0 || ReadChunk() < 0) return kClosed;
  }
  const char byte = unread_[unreadAt_++];
  if (characterNs_ > 0) {
    // The PC's bytes reach the pseudo-terminal at once; on the cable each takes its time.
    receiveFreeNs_ = std::max(receiveFreeNs_, unreadSinceNs_) + characterNs_;
    SleepUntil(receiveFreeNs_);
  }
  return static_cast<unsigned char>(UnframedByte(framing_, byte));
}

long Line::ReadChunk() {
  char chunk[512];
  for (;;) {
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return 0;
    if (n <= 0) return -1;
    if (unreadAt_ >= unread_.size()) {
      unread_.clear();
      unreadAt_ = 0;
      unreadSinceNs_ = NowNs();
    }
    unread_.append(chunk, static_cast<std::size_t>(n));
    if (echo_) Write(std::string_view(chunk, static_cast<std::size_t>(n)));
    return n;
  }
}

void Line::TakeWaiting() {
  while (master_ >= 0 && ReadChunk() > 0) {
  }
}

void Line::SetPieces(std::size_t bytes, long long characterNs) {
  pieceBytes_ = bytes;
  pieceCharacterNs_ = characterNs;
}

bool Line::Send(std::string_view bytes, bool more) {
  // The bytes of one send follow each other on the line without a gap, so each one's moment is
  // reckoned from the start of the send, not from when the one before it was written.
  long long at = std::max(sendFreeNs_, NowNs());
  // A piece goes once the line has carried its last byte.
  const auto deliverPiece = [&] {
    at += static_cast<long long>(piece_.size()) * pieceCharacterNs_;
    SleepUntil(at);
    if (echo_) TakeWaiting();
    const bool written = Write(piece_);
    piece_.clear();
    return written;
  };
  if (pieceBytes_ == 0 && characterNs_ == 0) {
    // Unpaced: the send goes in one write, as fast as the device takes it, so that the PC
    // finds a block whole rather than byte by byte.
    if (master_ < 0 || Stopped()) return false;
    std::string framed;
    for (char c : bytes) framed.push_back(FramedByte(framing_, c));
    if (echo_) TakeWaiting();
    if (!Write(framed)) return false;
    sendFreeNs_ = at;
    return true;
  }
  for (char c : bytes) {
    if (master_ < 0 || Stopped()) return false;
    const char framed = FramedByte(framing_, c);
    if (pieceBytes_ > 0) {
      piece_.push_back(framed);
      if (piece_.size() == pieceBytes_ && !deliverPiece()) return false;
      continue;
    }
    if (characterNs_ > 0) {
      at += characterNs_;
      SleepUntil(at);
    }
    if (echo_) TakeWaiting();
    if (!Write(std::string_view(&framed, 1))) return false;
  }
  if (!more && !piece_.empty() && !deliverPiece()) return false;
  sendFreeNs_ = at;
  return true;
}

bool Line::Write(std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    if (master_ < 0 || Stopped()) return false;
    const ssize_t n = write(master_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 100);
      if ((p.revents & (POLLHUP | POLLERR)) != 0 || Stopped()) return false;
      continue;
    }
    return false;  // EIO: the PC closed the line
  }
  return true;
}

void Line::Discard() {
  TakeWaiting();
  unread_.clear();
  unreadAt_ = 0;
}

void Line::PullPlug() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace sim
