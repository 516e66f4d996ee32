// The register's end of the cable: the master side of a pseudo-terminal whose slave the PC
// opens. It tells when the PC holds the line, paces bytes at a line speed in both directions
// (a byte counts as sent or received one character time after the line was free) and pulls
// the plug by closing the master. A stop signal ends its waits (StopOnSignals).
#pragma once

#include <string>
#include <string_view>

namespace sim {

// From now on SIGTERM, SIGINT and SIGHUP end every wait of every line at once: the job then
// ends as though the PC had let go of the line, and its report says that it was stopped.
void StopOnSignals();
// "stopped by SIGTERM" (or the other two) once such a signal came; empty before.
std::string StopReason();

long long NowNs();
long long MsFromNow(long ms);

class Line {
 public:
  static constexpr int kTimeout = -1;
  static constexpr int kClosed = -2;  // the PC does not hold the line (or it was pulled)

  ~Line();
  // Creates the pseudo-terminal; false with a message in error.
  bool Create(std::string& error);
  const std::string& DeviceName() const { return name_; }
  // Paces the line at this many nanoseconds a character; 0 sends and takes at once.
  void SetCharacterTime(long long ns) { characterNs_ = ns; }

  // False once the plug was pulled.
  bool Plugged() const { return master_ >= 0; }
  // True while the PC has the device open.
  bool PcHoldsLine();
  // Waits until the PC opens the device; false at the deadline or once stopped.
  bool WaitForPc(long long deadlineNs);
  // Waits ms while the PC holds the line; false as soon as it lets go.
  bool HeldFor(long ms);
  // Waits until the PC closes the device, or the deadline.
  void WaitForPcToLeave(long long deadlineNs);
  // The next byte from the PC (0 to 255), kTimeout at the deadline, or kClosed.
  int ReadByte(long long deadlineNs);
  // Sends the bytes one character time apart; false when the PC does not hold the line.
  bool Send(std::string_view bytes);
  // Forgets what came in and was not read.
  void Discard();
  // Closes the master side: the PC's device hangs up.
  void PullPlug();

 private:
  int master_ = -1;
  std::string name_;
  long long characterNs_ = 0;
  long long sendFreeNs_ = 0;
  long long receiveFreeNs_ = 0;
  std::string unread_;
  std::size_t unreadAt_ = 0;
  long long unreadSinceNs_ = 0;
};

}  // namespace sim
