#include "serial/serial_port.h"

// How the bytes move. The UART's interrupt handler has no counterpart of its own here: every
// operation that looks at the receive ring first takes in what the device has (without
// waiting, and only as much as the ring has room for, the rest waiting in the device, which
// holds far more), and every queued byte is handed to the device at once, as far as it takes
// it (the rest at the next look). A wait for input first sleeps through the line time of the
// bytes still awaited, as they cannot come faster than the line carries them, and then waits
// on the device itself (poll on a real device; on the test double, its virtual clock runs on
// to its next event) until the missing bytes have come or the deadline passes, and looks
// again; the waits count by the device's clock. So there is no thread to keep in step with
// the callers, nothing is guessed about the line's pace, and real devices and the test doubles
// take one path. Nothing else needs a thread: the wire trace's writer has its own, and closing
// waits for the device's queue in tcdrain's way, bounded by the time its bytes need on the
// line.

#include <algorithm>
#include <chrono>
#include <utility>

#include "host/allocation.h"
#include "host/real_clock.h"
#include "host/seams.h"
#include "host/serial_device.h"
#include "serial/serial_ring.h"
#include "trace/wire_trace.h"

namespace {

constexpr int kPortCount = 4;
constexpr std::size_t kChunk = 256;
// A wait for input sleeps for this share of the line time the missing bytes need, at most the
// longest rest, so that a hang-up or a line error is seen soon at any speed; a rest shorter
// than the shortest is not worth a sleep, and the wait is on the device for the rest.
constexpr long kRestShareTenths = 9;
constexpr std::uint64_t kLongestRestMs = 100;
constexpr std::uint64_t kShortestRestMs = 2;
// How long closing waits beyond the time the queued bytes need on the line.
constexpr std::uint64_t kDrainMarginMs = 250;

// The ports open now, by number: a port is had by one SerialPort at a time.
bool portInUse[kPortCount + 1] = {};

std::uint64_t LineTimeMs(const host::LineSettings& line, std::size_t bytes) {
  const long baud = line.baud > 0 ? line.baud : 1;
  return static_cast<std::uint64_t>(bytes) * static_cast<std::uint64_t>(host::CharacterBits(line)) *
         1000 / static_cast<std::uint64_t>(baud);
}

bool KnownPort(std::uint8_t port) { return port >= 1 && port <= kPortCount; }

}  // namespace

SerialPort::SerialPort(std::uint8_t number, std::unique_ptr<host::SerialDevice> device,
                       PortRings rings)
    : number_(number),
      device_(std::move(device)),
      rings_(std::move(rings)),
      opened_(host::SteadyNow()) {
  portInUse[number_] = true;
}

SerialPort::~SerialPort() { Close(); }

std::string SerialPort::DeviceName() const { return PortDeviceName(number_); }

// Takes what has arrived into the receive ring, as much as it has room for: the rest stays in
// the device until the ring has been read.
void SerialPort::TakeArrived() {
  if (gone_ || !device_) return;
  const SerialRing rx = ReceiveRing(rings_);
  std::uint8_t chunk[kChunk];
  for (;;) {
    const std::size_t room = std::min<std::size_t>(sizeof chunk, rx.size - HeldBytes(rx));
    if (room == 0) break;
    const std::size_t n = device_->Receive(chunk, room);
    if (traced_ && n > 0) trace::TraceBytes(trace::WireDirection::FromRegister, chunk, n);
    for (std::size_t i = 0; i < n; ++i) StoreByte(rx, chunk[i]);
    if (n < room) break;
  }
  if (device_->Gone()) gone_ = true;
}

// Hands the device as much of the transmit ring as it takes.
void SerialPort::SendQueued() {
  if (gone_ || !device_) return;
  const SerialRing tx = TransmitRing(rings_);
  while ((rings_.RingStatus & TxEmpty) == 0) {
    // The contiguous run of queued bytes after the tail.
    const std::uint16_t start = NextIndex(tx.tail, tx.size);
    const bool wrapped = (rings_.RingStatus & TxFull) != 0 || tx.head < start;
    const std::uint16_t last = wrapped ? static_cast<std::uint16_t>(tx.size - 1) : tx.head;
    const std::size_t run = last - start + 1u;
    const std::size_t sent = device_->Transmit(tx.buffer + start, run);
    if (traced_ && sent > 0) {
      trace::TraceBytes(trace::WireDirection::ToRegister, tx.buffer + start, sent);
    }
    for (std::size_t i = 0; i < sent; ++i) TakeByte(tx);
    if (sent < run) break;
  }
  if (device_->Gone()) gone_ = true;
}

// Moves bytes both ways: what has arrived, then as much of the transmit ring as the device
// takes.
void SerialPort::MoveBytes() {
  TakeArrived();
  SendQueued();
}

// Moves bytes and looks at the line: the errors the device saw since the last look replace
// the line status, as the UART's line-status interrupt does.
void SerialPort::Service() {
  MoveBytes();
  if (gone_ || !device_) return;
  const std::uint8_t errors = device_->LineErrors();
  if (errors != 0) lineStatus_ = errors;
}

// How long a wait for `missing` bytes sleeps before it waits on the device, to the nearest
// millisecond; zero: not at all.
std::uint64_t SerialPort::RestMs(std::size_t missing) const {
  const auto character =
      std::chrono::duration_cast<std::chrono::microseconds>(device_->CharacterTime());
  const auto restUs =
      static_cast<std::uint64_t>(character.count()) * missing * kRestShareTenths / 10;
  const std::uint64_t rest = std::min((restUs + 500) / 1000, kLongestRestMs);
  return rest >= kShortestRestMs ? rest : 0;
}

// Waits on the device for `bytes` bytes of input (none: no input is awaited) and, with
// wantWrite, for room to send, for up to ms.
void SerialPort::WaitOnDevice(bool wantWrite, std::size_t bytes, std::uint64_t ms) {
  device_->Wait(wantWrite, bytes, static_cast<int>(std::min<std::uint64_t>(ms, INT32_MAX)));
}

// Lets go of the device without waiting for anything queued.
void SerialPort::Release() {
  if (device_) device_->Close();
  device_.reset();
  rings_ = PortRings{};
  portInUse[number_] = false;
}

void SerialPort::Queue(const std::uint8_t* bytes, std::size_t count) {
  if (!device_ || count == 0) return;
  const SerialRing tx = TransmitRing(rings_);
  if ((rings_.RingStatus & TxEmpty) != 0) EmptyRing(tx);
  for (std::size_t i = 0; i < count; ++i) {
    // A full ring drops the byte, unless the device takes what the ring holds first.
    if ((rings_.RingStatus & TxFull) != 0) SendQueued();
    StoreByte(tx, bytes[i]);
  }
  SendQueued();
}

bool SerialPort::SetLineParams(const host::LineSettings& line) {
  if (!device_) return false;
  wanted_ = line;
  EmptyRing(ReceiveRing(rings_));
  EmptyRing(TransmitRing(rings_));
  if (gone_) return false;
  const std::optional<host::LineSettings> kept = device_->Configure(line);
  refused_ = !kept;
  if (kept) line_ = *kept;
  return kept.has_value();
}

void SerialPort::Close() {
  if (!device_) return;
  // What is queued goes out first, for no longer than it needs on the line (and a margin);
  // then the device drains its own queue likewise.
  host::Clock& clock = device_->LineClock();
  const SerialRing tx = TransmitRing(rings_);
  const std::uint64_t deadline = clock.NowMs() + LineTimeMs(line_, HeldBytes(tx)) + kDrainMarginMs;
  for (SendQueued(); !gone_ && HeldBytes(tx) > 0; SendQueued()) {
    const std::uint64_t now = clock.NowMs();
    if (now >= deadline) break;
    WaitOnDevice(true, 0, deadline - now);
  }
  Release();
  if (std::exchange(traced_, false)) trace::TraceTransferEnds();
}

void SerialPort::Trace(const std::string& job) {
  if (!device_ || !trace::WireTraceOpen()) return;
  trace::TraceTransferBegins({.job = job,
                              .port = number_,
                              .device = DeviceName(),
                              .wanted = wanted_,
                              .readBack = line_,
                              .opened = opened_});
  traced_ = true;
}

std::uint8_t SerialPort::GetByte() {
  if (!device_) return 0;
  const SerialRing rx = ReceiveRing(rings_);
  // What the ring holds came before anything the device has, so the device is read only once
  // the ring has run dry, not once for every byte of a block.
  if (HeldBytes(rx) == 0) MoveBytes();
  return TakeByte(rx).value_or(0);
}

void SerialPort::PutByte(std::uint8_t value) { Queue(&value, 1); }

void SerialPort::PutString(const std::string& text) {
  Queue(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::uint16_t SerialPort::BytesInBuffer(Ring ring) {
  if (!device_) return 0;
  MoveBytes();
  return HeldBytes(ring == Ring::Receive ? ReceiveRing(rings_) : TransmitRing(rings_));
}

std::uint16_t SerialPort::RingSize(Ring ring) const {
  return ring == Ring::Receive ? rings_.RxSize : rings_.TxSize;
}

void SerialPort::FlushBuffers(Rings rings) {
  if (!device_) return;
  MoveBytes();
  if (rings != Rings::Transmit) EmptyRing(ReceiveRing(rings_));
  if (rings != Rings::Receive) EmptyRing(TransmitRing(rings_));
}

bool SerialPort::AwaitBytes(std::uint16_t count, unsigned timeoutMs) {
  if (!device_) return false;
  host::Clock& clock = device_->LineClock();
  const std::uint64_t deadline = clock.NowMs() + timeoutMs;
  const SerialRing rx = ReceiveRing(rings_);
  for (;;) {
    Service();
    const std::uint16_t held = HeldBytes(rx);
    if (held >= count) return true;
    if (gone_) return false;
    const std::uint64_t now = clock.NowMs();
    if (now >= deadline) return false;
    const std::uint64_t rest = std::min(RestMs(count - held), deadline - now);
    if (rest > 0) {
      clock.DelayMs(static_cast<unsigned>(rest));
      continue;
    }
    // The device wakes the wait once the last of the missing bytes is in.
    WaitOnDevice((rings_.RingStatus & TxEmpty) == 0, count - held, deadline - now);
  }
}

std::uint8_t SerialPort::LastLineStatus() {
  if (!device_) return 0;
  Service();
  return lineStatus_;
}

bool SerialPort::DeviceGone() {
  if (!device_) return false;
  Service();
  return gone_;
}

host::PortTrouble SerialPort::Trouble() {
  if (DeviceGone()) return host::PortTrouble::Disconnected;
  return device_ && refused_ ? host::PortTrouble::SettingsRefused : host::PortTrouble::None;
}

bool DetectUart(std::uint8_t port) {
  return KnownPort(port) && host::TheSerialPorts().Detect(port);
}

std::unique_ptr<SerialPort> OpenPort(std::uint8_t port, std::uint16_t rxSize,
                                     std::uint16_t txSize) {
  if (!KnownPort(port) || portInUse[port]) return nullptr;
  // Opening tells what DetectUart does (the device opens and is a terminal): a test before it
  // would open and close the device first, and drop its lines for a moment.
  std::unique_ptr<host::SerialDevice> device = host::TheSerialPorts().Open(port);
  if (!device) return nullptr;
  // Rings that cannot be had make OpenPort fail, not the program stop.
  PortRings rings;
  rings.RxBuffer.reset(host::NewArrayOrNull<std::uint8_t>(rxSize));
  rings.TxBuffer.reset(host::NewArrayOrNull<std::uint8_t>(txSize));
  if (!rings.RxBuffer || !rings.TxBuffer) {
    device->Close();
    return nullptr;
  }
  rings.RxSize = rxSize;
  rings.TxSize = txSize;
  return std::unique_ptr<SerialPort>(new SerialPort(port, std::move(device), std::move(rings)));
}

host::PortTrouble OpeningTrouble(std::uint8_t port) {
  return KnownPort(port) ? host::TheSerialPorts().Trouble(port) : host::PortTrouble::None;
}

std::string PortDeviceName(std::uint8_t port) {
  return KnownPort(port) ? host::TheSerialPorts().DeviceName(port) : std::string();
}
