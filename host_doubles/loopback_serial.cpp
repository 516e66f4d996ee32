/*
 * Plays the far end of a COM port for tests in virtual time. Bytes for the PC wait in line_,
 * stamped with their arrival moment, until Deliver hands over those that are due. Bytes from the
 * PC go through Take to Hear, at once or by clock events, and can complete a scripted turn whose
 * reply SendAt puts back into line_. Device only forwards to its owner; the two point at each
 * other without ownership, so whichever goes first clears the other's pointer.
 */
#include "host_doubles/loopback_serial.h"

#include <algorithm>
#include <utility>

#include "host/seams.h"

namespace host {

// The device the driver holds while the port is open. It outlives nothing: when the machine
// goes first, the device is cut off and behaves as pulled out.
class LoopbackSerial::Device : public SerialDevice {
 public:
  explicit Device(LoopbackSerial& owner) : owner_(&owner) {}
  ~Device() override { Close(); }

  std::optional<LineSettings> Configure(const LineSettings& wanted) override {
    if (owner_ == nullptr) return wanted;
    if (owner_->refusesSettings_) return std::nullopt;
    owner_->settings_ = wanted;
    ++owner_->configures_;
    // The device's input queue is emptied; bytes still on their way arrive later.
    const std::uint64_t now = owner_->clock_.NowMs();
    // Arrival times never fall along line_, so popping from the front is enough: at now = 100
    // bytes stamped 99 and 100 go, and one stamped 101 stays.
    auto& line = owner_->line_;
    while (!line.empty() && line.front().at <= now) line.pop_front();
    return wanted;
  }
  std::size_t Receive(std::uint8_t* data, std::size_t size) override {
    return owner_ == nullptr ? 0 : owner_->Deliver(data, size);
  }
  std::size_t Transmit(const std::uint8_t* data, std::size_t size) override {
    return owner_ == nullptr ? 0 : owner_->Take(data, size);
  }
  std::uint8_t LineErrors() override { return owner_ == nullptr ? 0 : owner_->PendingLineErrors(); }
  bool Gone() const override { return owner_ == nullptr || owner_->PlugPulled(); }
  std::chrono::microseconds CharacterTime() const override {
    return std::chrono::milliseconds(owner_ == nullptr ? 0 : owner_->msPerByte_);
  }
  Clock& LineClock() override { return owner_ == nullptr ? fallback_ : owner_->clock_; }
  // Time runs on to the next moment anything can change, or for timeoutMs; 1 ms at least, as
  // a wait on a real device takes time.
  void Wait(bool, std::size_t, int timeoutMs) override {
    // No time passes for a zero or negative timeout, which also keeps a negative one from becoming
    // a huge unsigned wait below.
    if (timeoutMs <= 0) return;
    if (owner_ == nullptr) {
      fallback_.DelayMs(1);
    } else {
      owner_->RunOn(static_cast<unsigned>(timeoutMs));
    }
  }
  // Clearing device_ lets the port be opened again. Clearing owner_ makes a second call, such as
  // the destructor's, do nothing, so closes_ counts each device once.
  void Close() override {
    if (owner_ == nullptr) return;
    ++owner_->closes_;
    owner_->device_ = nullptr;
    owner_ = nullptr;
  }
  void CutOff() { owner_ = nullptr; }

 private:
  LoopbackSerial* owner_;
  VirtualClock fallback_;  // the time of a device cut off from its machine
};

LoopbackSerial::LoopbackSerial(VirtualClock& clock, std::uint8_t port)
    : clock_(clock), port_(port), alive_(std::make_shared<bool>(true)) {
  UseSerialPorts(*this);
}

LoopbackSerial::~LoopbackSerial() {
  // A machine installed after this one stays in place.
  if (&TheSerialPorts() == this) UseSerialPorts(SystemSerialPorts());
  if (device_ != nullptr) device_->CutOff();
}

bool LoopbackSerial::Detect(std::uint8_t port) { return port == port_ && present_; }

std::unique_ptr<SerialDevice> LoopbackSerial::Open(std::uint8_t port) {
  // One device at a time, since device_ can track only one.
  if (!Detect(port) || heldElsewhere_ || device_ != nullptr) return nullptr;
  auto device = std::make_unique<Device>(*this);
  device_ = device.get();
  ++opens_;
  return device;
}

PortTrouble LoopbackSerial::Trouble(std::uint8_t port) const {
  if (port != port_) return PortTrouble::Missing;
  if (!present_) return absentCause_;
  return heldElsewhere_ ? PortTrouble::InUse : PortTrouble::None;
}

std::string LoopbackSerial::DeviceName(std::uint8_t port) const {
  if (port == port_ && !deviceName_.empty()) return deviceName_;
  return "/dev/ttyS" + std::to_string(port - 1);  // the system's, whatever KAVELLA_COMn says
}

void LoopbackSerial::RefuseWith(PortTrouble cause) {
  present_ = cause == PortTrouble::None || cause == PortTrouble::InUse;
  heldElsewhere_ = cause == PortTrouble::InUse;
  // Kept while the port is present, so a later SetUartPresent(false) gives the last absent cause
  // again.
  if (!present_) absentCause_ = cause;
}

void LoopbackSerial::SendAt(std::uint64_t at, std::string_view bytes) {
  // Bytes queue behind earlier ones: at 10 ms a byte, "ab" sent at 100 arrives at 110 and 120, and
  // "c" sent at 105 arrives at 130.
  std::uint64_t t = std::max(at, sendFreeAt_);
  sent_.append(bytes);
  for (char c : bytes) {
    t += msPerByte_;
    line_.push_back({t, static_cast<std::uint8_t>(c)});
  }
  sendFreeAt_ = t;
}

void LoopbackSerial::Send(std::string_view bytes, std::uint64_t afterMs) {
  SendAt(clock_.NowMs() + afterMs, bytes);
}

void LoopbackSerial::Answer(std::size_t count, std::string reply, std::uint64_t afterMs) {
  turns_.push_back({count, std::move(reply), afterMs});
  // A turn with count 0 waits for no byte, so when it is first in the queue its reply goes out
  // now.
  TakeEmptyTurns(clock_.NowMs());
}

void LoopbackSerial::LineErrorsAt(std::uint64_t at, std::uint8_t bits) {
  lineErrors_.push_back({at, bits});
}

std::string LoopbackSerial::Heard() const {
  std::string bytes;
  for (const HeardByte& b : heard_) bytes.push_back(static_cast<char>(b.value));
  return bytes;
}

void LoopbackSerial::Overflow() {
  const std::uint64_t now = clock_.NowMs();
  std::size_t held = 0;
  bool lost = false;
  for (auto b = line_.begin(); b != line_.end() && b->at <= now;) {
    if (held < deviceRoom_) {
      ++held;
      ++b;
    } else {
      b = line_.erase(b);
      lost = true;
    }
  }
  // One overrun is noted however many bytes this pass dropped.
  if (lost) lineErrors_.push_back({now, 0x02});
}

std::size_t LoopbackSerial::Deliver(std::uint8_t* data, std::size_t size) {
  // Must come before the bytes are taken: taking them first would make room for bytes that should
  // be lost.
  Overflow();
  const std::uint64_t now = clock_.NowMs();
  std::size_t count = 0;
  while (count < size && !line_.empty() && line_.front().at <= now) {
    const LineByte b = line_.front();
    line_.pop_front();
    // Judged by the byte's own arrival time, so one that came before the pull is still delivered
    // after it.
    if (b.at >= pulledAt_) continue;  // sent into a pulled plug
    data[count++] = b.value;
  }
  return count;
}

std::size_t LoopbackSerial::Take(const std::uint8_t* data, std::size_t size) {
  if (stalled_ || PlugPulled()) return 0;
  const std::uint64_t now = clock_.NowMs();
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t value = data[i];
    if (msPerByte_ == 0) {
      Hear(now, value);
      continue;
    }
    // With 10 ms a byte, three bytes taken at 50 on a free line are heard at 60, 70 and 80;
    // another taken at 55 follows at 90.
    receiveFreeAt_ = std::max(now, receiveFreeAt_) + msPerByte_;
    const std::uint64_t at = receiveFreeAt_;
    // A shared_ptr in the event would itself keep the flag alive, and the check could not see the
    // machine gone.
    std::weak_ptr<bool> alive = alive_;
    clock_.At(at, [this, alive, at, value] {
      if (!alive.expired()) Hear(at, value);
    });
  }
  return size;
}

void LoopbackSerial::Hear(std::uint64_t at, std::uint8_t value) {
  if (at >= pulledAt_) return;
  heard_.push_back({at, value});
  // Bytes heard while no turn is queued are not counted towards a later one.
  if (!turns_.empty() && ++heardInTurn_ >= turns_.front().count) {
    heardInTurn_ = 0;
    const Turn turn = std::move(turns_.front());
    turns_.pop_front();
    SendAt(at + turn.afterMs, turn.reply);
    TakeEmptyTurns(at);
  }
  // Called last, so what the handler sends queues behind the turn's reply.
  if (onByte_) onByte_(value);
}

void LoopbackSerial::TakeEmptyTurns(std::uint64_t at) {
  while (heardInTurn_ == 0 && !turns_.empty() && turns_.front().count == 0) {
    const Turn turn = std::move(turns_.front());
    turns_.pop_front();
    SendAt(at + turn.afterMs, turn.reply);
  }
}

std::uint64_t LoopbackSerial::NextChangeBefore(std::uint64_t limit) const {
  std::uint64_t next = clock_.NextEventBefore(limit);
  if (!line_.empty()) next = std::min(next, line_.front().at);
  next = std::min(next, pulledAt_);
  for (const LineError& e : lineErrors_) next = std::min(next, e.at);
  return next;
}

void LoopbackSerial::RunOn(unsigned ms) {
  // Only the machine's own clock is run on to the next change; any other one moves 1 ms at a
  // time.
  const std::uint64_t now = clock_.NowMs();
  if (&TheClock() != &clock_) {
    clock_.AdvanceTo(now + 1);
    return;
  }
  // What is due already (a byte not yet taken, the plug pulled) is looked at after 1 ms.
  const std::uint64_t next = std::max(now + 1, NextChangeBefore(now + ms));
  // From 100 with ms = 50, a byte due at 130 stops the clock at 130, nothing due gives 150, and a
  // byte left since 90 gives 101.
  clock_.AdvanceTo(std::min(next, now + ms));
}

std::uint8_t LoopbackSerial::PendingLineErrors() {
  // Run first so that a fresh overrun is part of this answer.
  Overflow();
  const std::uint64_t now = clock_.NowMs();
  std::uint8_t bits = 0;
  // Due errors are merged and removed, so each is reported once: 02h and 04h give 06h.
  std::erase_if(lineErrors_, [&](const LineError& e) {
    if (e.at > now) return false;
    bits |= e.bits;
    return true;
  });
  return bits;
}

}  // namespace host
