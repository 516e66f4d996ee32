// The register's end of the cable: the master side of a pseudo-terminal whose slave the PC
// opens. It tells when the PC holds the line, paces bytes at a line speed in both directions
// (a byte counts as sent or received one character time after the line was free) and pulls
// the plug by closing the master. What a cable or an adapter does to the bytes on the way it
// can do too: deliver them in pieces, send the PC's own bytes back, or frame them otherwise
// than the PC's line settings. A stop signal ends its waits (StopOnSignals).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

// How the register's characters are framed, as the PC set up for 8 data bits and no parity
// sees them. With a parity bit the register's 7 data bits and their parity arrive as one byte,
// the parity in bit 7; the register in turn reads a byte's low 7 bits. At another speed every
// byte arrives as one that is none of the link's, and the register's own reading is as garbled.
enum class Framing { Same, EvenParity, OddParity, MarkParity, OtherSpeed };

// The byte the PC takes for `byte` the register sends, framed so.
char FramedByte(Framing framing, char byte);
// The byte the register takes for `byte` the PC sends.
char UnframedByte(Framing framing, char byte);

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
  // What the register sends reaches the PC in pieces of `bytes`, as a USB adapter delivers
  // them: each piece at once, once the line has taken `characterNs` for each of its bytes.
  // 0 bytes: character by character, as the pacing has it.
  void SetPieces(std::size_t bytes, long long characterNs);
  // Every byte the PC sends comes back to it at once, as a cable or adapter that loops the
  // PC's transmit line back would send it; the register still reads it too.
  void SetEcho(bool on) { echo_ = on; }
  void SetFraming(Framing framing) { framing_ = framing; }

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
  // Sends the bytes one character time apart; false when the PC does not hold the line. With
  // `more`, the register sends on at once: a piece that is not full yet waits for the next
  // bytes instead of going as the line falls quiet.
  bool Send(std::string_view bytes, bool more = false);
  // Forgets what came in and was not read.
  void Discard();
  // Closes the master side: the PC's device hangs up.
  void PullPlug();

 private:
  // Writes the bytes to the PC as they stand; false once it does not hold the line.
  bool Write(std::string_view bytes);
  // Reads what the PC has sent so far without waiting, so that its echo goes back at once.
  void TakeWaiting();
  // Reads one chunk into the unread bytes, echoing it where asked; the byte count, 0 when
  // nothing came, -1 when the line is closed.
  long ReadChunk();

  int master_ = -1;
  std::string name_;
  long long characterNs_ = 0;
  std::size_t pieceBytes_ = 0;
  long long pieceCharacterNs_ = 0;
  std::string piece_;  // the bytes of a piece not yet delivered
  bool echo_ = false;
  Framing framing_ = Framing::Same;
  long long sendFreeNs_ = 0;
  long long receiveFreeNs_ = 0;
  std::string unread_;
  std::size_t unreadAt_ = 0;
  long long unreadSinceNs_ = 0;
};

}  // namespace sim
