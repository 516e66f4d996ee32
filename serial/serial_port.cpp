#include "serial/serial_port.h"

// How the bytes move. The UART's interrupt handler has no counterpart of its own here: every
// operation that looks at the receive ring first takes in what the device has (without
// waiting, and only as much as the ring has room for, the rest waiting in the device, which
// holds far more), and every queued byte is handed to the device at once, as far as it takes
// it (the rest at the next look). A wait for input first sleeps through the line time of the
// bytes still awaited, as they cannot come faster than the line carries them, and then waits
// on the device itself (poll on a real device; on the test double, its virtual clock runs on
// to its next event) until the missing bytes have come or the deadline passes, and looks
// again; the waits count by the device's clock. So there is no thread to keep in step with the
// callers, nothing is guessed about the line's pace, and real devices and the test doubles take one
// path. Nothing else needs a thread: the wire trace's writer has its own, and closing waits
// for the device's queue in tcdrain's way, bounded by the time its bytes need on the line.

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

using Steady = std::chrono::steady_clock;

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

// A port with the device that stands for its UART.
struct Port {
  SerialPort record;
  std::unique_ptr<host::SerialDevice> device;
  host::LineSettings line{};    // as the device kept it
  host::LineSettings wanted{};  // as SetLineParams asked it
  Steady::time_point opened{};
  bool gone = false;     // the device failed; nothing touches it any more
  bool refused = false;  // the device refused the line settings
  bool traced = false;   // its bytes go into the wire trace
};

Port ports[kPortCount];

Port* OpenPortNumbered(std::uint8_t port) {
  if (port < 1 || port > kPortCount) return nullptr;
  Port& p = ports[port - 1];
  return p.record.IsOpen ? &p : nullptr;
}

std::uint64_t LineTimeMs(const host::LineSettings& line, std::size_t bytes) {
  const long baud = line.baud > 0 ? line.baud : 1;
  return static_cast<std::uint64_t>(bytes) * static_cast<std::uint64_t>(host::CharacterBits(line)) *
         1000 / static_cast<std::uint64_t>(baud);
}

// Takes what has arrived into the receive ring, as much as it has room for: the rest stays in
// the device until the ring has been read.
void TakeArrived(Port& p) {
  if (p.gone) return;
  const SerialRing rx = ReceiveRing(p.record);
  std::uint8_t chunk[kChunk];
  for (;;) {
    const std::size_t room = std::min<std::size_t>(sizeof chunk, rx.size - HeldBytes(rx));
    if (room == 0) break;
    const std::size_t n = p.device->Receive(chunk, room);
    if (p.traced && n > 0) trace::TraceBytes(trace::WireDirection::FromRegister, chunk, n);
    for (std::size_t i = 0; i < n; ++i) StoreByte(rx, chunk[i]);
    if (n < room) break;
  }
  if (p.device->Gone()) p.gone = true;
}

// Hands the device as much of the transmit ring as it takes.
void SendQueued(Port& p) {
  if (p.gone) return;
  host::SerialDevice& device = *p.device;
  const SerialRing tx = TransmitRing(p.record);
  while ((p.record.RingStatus & TxEmpty) == 0) {
    // The contiguous run of queued bytes after the tail.
    const std::uint16_t start = NextIndex(tx.tail, tx.size);
    const bool wrapped = (p.record.RingStatus & TxFull) != 0 || tx.head < start;
    const std::uint16_t last = wrapped ? static_cast<std::uint16_t>(tx.size - 1) : tx.head;
    const std::size_t run = last - start + 1u;
    const std::size_t sent = device.Transmit(tx.buffer + start, run);
    if (p.traced && sent > 0) {
      trace::TraceBytes(trace::WireDirection::ToRegister, tx.buffer + start, sent);
    }
    for (std::size_t i = 0; i < sent; ++i) TakeByte(tx);
    if (sent < run) break;
  }
  if (device.Gone()) p.gone = true;
}

// Moves bytes both ways: what has arrived, then as much of the transmit ring as the device
// takes.
void MoveBytes(Port& p) {
  TakeArrived(p);
  SendQueued(p);
}

// Moves bytes and looks at the line: the errors the device saw since the last look replace
// the line status, as the UART's line-status interrupt does.
void Service(Port& p) {
  MoveBytes(p);
  if (p.gone) return;
  const std::uint8_t errors = p.device->LineErrors();
  if (errors != 0) p.record.LineStatus = errors;
  if (p.device->Gone()) p.gone = true;
}

// How long a wait for `missing` bytes sleeps before it waits on the device; zero: not at all.
std::uint64_t RestMs(const Port& p, std::size_t missing) {
  const auto character =
      std::chrono::duration_cast<std::chrono::microseconds>(p.device->CharacterTime());
  const auto restUs =
      static_cast<std::uint64_t>(character.count()) * missing * kRestShareTenths / 10;
  const std::uint64_t rest = std::min(restUs / 1000, kLongestRestMs);
  return rest >= kShortestRestMs ? rest : 0;
}

// Waits on the device for `bytes` bytes of input (none: no input is awaited) and, with
// wantWrite, for room to send, for up to ms. A test double whose clock is not the program's moves
// no time in its wait, so its clock is moved 1 ms.
void WaitOnDevice(Port& p, bool wantWrite, std::size_t bytes, std::uint64_t ms) {
  host::Clock& clock = p.device->LineClock();
  const std::uint64_t before = clock.NowMs();
  p.device->Wait(wantWrite, bytes, static_cast<int>(std::min<std::uint64_t>(ms, INT32_MAX)));
  if (clock.NowMs() == before) clock.DelayMs(1);
}

// Lets go of the device without waiting for anything queued.
void Release(Port& p) {
  if (p.device) p.device->Close();
  p.device.reset();
}

void Queue(std::uint8_t port, const std::uint8_t* bytes, std::size_t count) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr || count == 0) return;
  const SerialRing tx = TransmitRing(p->record);
  if ((p->record.RingStatus & TxEmpty) != 0) EmptyRing(tx);
  for (std::size_t i = 0; i < count; ++i) {
    // A full ring drops the byte, unless the device takes what the ring holds first.
    if ((p->record.RingStatus & TxFull) != 0) SendQueued(*p);
    StoreByte(tx, bytes[i]);
  }
  SendQueued(*p);
}

}  // namespace

void ResetSerialPorts() {
  for (Port& p : ports) {
    Release(p);
    if (std::exchange(p.traced, false)) trace::TraceTransferEnds();
    p.record = SerialPort{};
    p.gone = p.refused = false;
  }
}

bool DetectUart(std::uint8_t port) {
  if (port < 1 || port > kPortCount) return false;
  return host::TheSerialPorts().Detect(port);
}

bool OpenPort(std::uint8_t port, std::uint16_t rxSize, std::uint16_t txSize) {
  if (port < 1 || port > kPortCount || ports[port - 1].record.IsOpen) return false;
  if (!DetectUart(port)) return false;
  std::unique_ptr<host::SerialDevice> device = host::TheSerialPorts().Open(port);
  if (!device) return false;
  // Rings that cannot be had make OpenPort false, not a stop of the program.
  std::unique_ptr<std::uint8_t[]> rx(host::NewArrayOrNull<std::uint8_t>(rxSize));
  std::unique_ptr<std::uint8_t[]> tx(host::NewArrayOrNull<std::uint8_t>(txSize));
  if (!rx || !tx) {
    device->Close();
    return false;
  }
  Port& p = ports[port - 1];
  SerialPort& r = p.record;
  r.RxBuffer = std::move(rx);
  r.TxBuffer = std::move(tx);
  r.RxSize = rxSize;
  r.TxSize = txSize;
  // Rings left by an earlier use may not fit the new sizes, so they start empty.
  EmptyRing(ReceiveRing(r));
  EmptyRing(TransmitRing(r));
  r.IsOpen = true;
  p.gone = p.refused = p.traced = false;
  p.line = p.wanted = host::LineSettings{};
  p.opened = host::SteadyNow();
  p.device = std::move(device);
  return true;
}

bool SetLineParams(std::uint8_t port, const host::LineSettings& line) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return false;
  p->wanted = line;
  EmptyRing(ReceiveRing(p->record));
  EmptyRing(TransmitRing(p->record));
  if (p->gone) return false;
  const std::optional<host::LineSettings> kept = p->device->Configure(line);
  p->refused = !kept;
  if (kept) p->line = *kept;
  return kept.has_value();
}

void ClosePort(std::uint8_t port) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return;
  p->record.IsOpen = false;
  // What is queued goes out first, for no longer than it needs on the line (and a margin);
  // then the device drains its own queue likewise.
  host::Clock& clock = p->device->LineClock();
  const SerialRing tx = TransmitRing(p->record);
  const std::uint64_t deadline =
      clock.NowMs() + LineTimeMs(p->line, HeldBytes(tx)) + kDrainMarginMs;
  for (SendQueued(*p); !p->gone && HeldBytes(tx) > 0; SendQueued(*p)) {
    const std::uint64_t now = clock.NowMs();
    if (now >= deadline) break;
    WaitOnDevice(*p, true, 0, deadline - now);
  }
  Release(*p);
  p->record.RxBuffer.reset();
  p->record.TxBuffer.reset();
  if (std::exchange(p->traced, false)) trace::TraceTransferEnds();
}

void TracePort(std::uint8_t port, const std::string& job) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr || !trace::WireTraceOpen()) return;
  trace::TraceTransferBegins({.job = job,
                              .port = port,
                              .device = host::TheSerialPorts().DeviceName(port),
                              .wanted = p->wanted,
                              .readBack = p->line,
                              .opened = p->opened});
  p->traced = true;
}

std::uint8_t GetByte(std::uint8_t port) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return 0;
  const SerialRing rx = ReceiveRing(p->record);
  // What the ring holds came before anything the device has, so the device is read only once
  // the ring has run dry, not once for every byte of a block.
  if (HeldBytes(rx) == 0) MoveBytes(*p);
  return TakeByte(rx).value_or(0);
}

void PutByte(std::uint8_t port, std::uint8_t value) { Queue(port, &value, 1); }

void PutString(std::uint8_t port, const std::string& text) {
  Queue(port, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::uint16_t BytesInBuffer(std::uint8_t port, Ring ring) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return 0;
  MoveBytes(*p);
  return HeldBytes(ring == Ring::Receive ? ReceiveRing(p->record) : TransmitRing(p->record));
}

void FlushBuffers(std::uint8_t port, Rings rings) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return;
  MoveBytes(*p);
  if (rings != Rings::Transmit) EmptyRing(ReceiveRing(p->record));
  if (rings != Rings::Receive) EmptyRing(TransmitRing(p->record));
}

bool AwaitBytes(std::uint8_t port, std::uint16_t count, unsigned timeoutMs) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return false;
  host::Clock& clock = p->device->LineClock();
  const std::uint64_t deadline = clock.NowMs() + timeoutMs;
  const SerialRing rx = ReceiveRing(p->record);
  for (;;) {
    Service(*p);
    const std::uint16_t held = HeldBytes(rx);
    if (held >= count) return true;
    if (p->gone) return false;
    const std::uint64_t now = clock.NowMs();
    if (now >= deadline) return false;
    const std::uint64_t rest = std::min(RestMs(*p, count - held), deadline - now);
    if (rest > 0) {
      clock.DelayMs(static_cast<unsigned>(rest));
      continue;
    }
    // The device wakes the wait once the last of the missing bytes is in.
    WaitOnDevice(*p, (p->record.RingStatus & TxEmpty) == 0, count - held, deadline - now);
  }
}

std::uint8_t LastLineStatus(std::uint8_t port) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return 0;
  Service(*p);
  return p->record.LineStatus;
}

bool DeviceGone(std::uint8_t port) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return false;
  Service(*p);
  return p->gone;
}

host::PortTrouble LastPortTrouble(std::uint8_t port) {
  if (port < 1 || port > kPortCount) return host::PortTrouble::None;
  if (!ports[port - 1].record.IsOpen) return host::TheSerialPorts().Trouble(port);
  if (DeviceGone(port)) return host::PortTrouble::Disconnected;
  return ports[port - 1].refused ? host::PortTrouble::SettingsRefused : host::PortTrouble::None;
}

std::string PortDeviceName(std::uint8_t port) {
  if (port < 1 || port > kPortCount) return {};
  return host::TheSerialPorts().DeviceName(port);
}
