#include "serial/serial_port.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "host/allocation.h"
#include "host/real_clock.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "host/serial_device.h"
#include "serial/serial_ring.h"
#include "text/text.h"
#include "trace/wire_trace.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kPortCount = 4;
constexpr std::size_t kPumpChunk = 256;
// Idle pump wake-ups, so that line-error counters are looked at without traffic.
constexpr int kIdleWaitMs = 1000;
// After the pump has taken bytes in it rests this long (unless something is queued to send):
// the callers take what arrives meanwhile themselves, so the pump need not wake for every byte.
constexpr auto kPumpRest = std::chrono::milliseconds(10);
// While a caller awaits bytes, it sleeps for this share of the time the missing bytes need on
// the line before it waits on the device for the rest; a sleep shorter than the shortest rest
// is not worth it.
constexpr double kAwaitRestShare = 0.9;
// How long a device that holds bytes back may keep those that have come in off the line before
// it hands them on: a USB adapter's latency timer (16 ms by default), a UART's receive FIFO
// time-out.
constexpr auto kHeldBackByDevice = std::chrono::milliseconds(20);
// How much sooner than its line's pace the far end may hand over bytes now and then (a sender
// catching up after a delay).
constexpr auto kFarEndSlack = std::chrono::milliseconds(5);
constexpr auto kShortestAwaitRest = std::chrono::milliseconds(2);
// The longest rest, so that a hang-up or a line error is seen soon at any speed.
constexpr auto kLongestAwaitRest = std::chrono::milliseconds(100);
// A caller that waits for input keeps the line itself, and the pump stands aside until no
// caller has waited for the line time of this many bytes, so that it is not woken between the
// waits of a transfer (nor every few blocks of one); bytes that come meanwhile wait in the
// device, which holds four times as many, and every look at the ring takes them in first.
constexpr std::size_t kStandAsideBytes = 4 * kPumpChunk;
// How long closing waits beyond the time the queued bytes need on the line.
constexpr auto kDrainMargin = std::chrono::milliseconds(250);

using host::Pumping;

// A port with the machinery that stands for its UART and interrupt handler. The record, the
// device's byte moves and the flags below are only touched under `lock`.
struct Port {
  SerialPort record;
  std::mutex lock;
  std::unique_ptr<host::SerialDevice> device;
  Pumping pumping = Pumping::ByCaller;  // the open device's, as it named it
  std::thread pump;
  std::condition_variable kick;     // ends the pump's rest
  std::condition_variable arrived;  // a round is done, or the pump has left the device
  int waiters = 0;                  // callers that keep the line while they wait for input
  Steady::time_point asideUntil{};  // the pump stands aside until then
  bool onDevice = false;            // the pump waits on the device
  bool quiet = false;        // a waiter's rest brought nothing: it waits on the device for a byte
  bool gone = false;         // the device failed; nothing touches it any more
  bool stopping = false;     // the pump stops at once
  bool roundWanted = false;  // a caller waits for the pump to take a round
  std::uint64_t rounds = 0;  // rounds the pump has taken
  Steady::time_point drainDeadline{};
  host::LineSettings line{};
  host::LineSettings wanted{};  // what SetLineParams asked of the device
  Steady::time_point opened{};
  // When a read last left the device empty. A look within a character's time of it reads
  // nothing: a byte that has come since is found by the next look, as a UART's FIFO holds
  // its latest bytes a while before it interrupts.
  Steady::time_point drained{};
  bool traced = false;  // its bytes go into the wire trace
  // No more bytes have come in at once than the line carries in that time, so the pump may
  // sleep while awaited bytes cannot all be in yet.
  bool keepsPace = true;
  // How long its device may keep bytes back: kHeldBackByDevice, or none.
  Steady::duration heldBack = kHeldBackByDevice;
  // The pump waits on the device and takes each byte in as it comes.
  bool takesEachByte = false;
};

bool HasPump(const Port& p) { return p.pumping != Pumping::ByCaller; }

Port ports[kPortCount];

Port* OpenPortNumbered(std::uint8_t port) {
  if (port < 1 || port > kPortCount) return nullptr;
  Port& p = ports[port - 1];
  return p.record.IsOpen ? &p : nullptr;
}

Steady::duration LineTime(const host::LineSettings& line, std::size_t bytes) {
  const long bitsPerChar = host::CharacterBits(line);
  const long baud = line.baud > 0 ? line.baud : 1;
  return std::chrono::microseconds(static_cast<long long>(bytes) * bitsPerChar * 1000000 / baud);
}

// Takes what has arrived into the receive ring, as much as it has room for: the rest stays in
// the device, which holds far more than the ring, until the ring has been read. Gives how
// many bytes it took.
std::size_t TakeArrived(Port& p) {
  if (p.gone || !p.device) return 0;
  const SerialRing rx = ReceiveRing(p.record);
  std::uint8_t chunk[kPumpChunk];
  std::size_t received = 0;
  for (;;) {
    const std::size_t room = std::min<std::size_t>(sizeof chunk, rx.size - HeldBytes(rx));
    // The device still holds bytes: it has not been emptied.
    if (room == 0) break;
    const std::size_t n = p.device->Receive(chunk, room);
    if (p.traced && n > 0) trace::TraceBytes(trace::WireDirection::FromRegister, chunk, n);
    for (std::size_t i = 0; i < n; ++i) StoreByte(rx, chunk[i]);
    received += n;
    if (n < room) {
      p.drained = host::SteadyNow();
      break;
    }
  }
  // The pump's device wait counted on these bytes still being in the device.
  if (received > 0) p.takesEachByte = false;
  return received;
}

// Hands the device as much of the transmit ring as it takes.
void SendQueued(Port& p) {
  if (p.gone || !p.device) return;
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

// Moves bytes between the device and the rings: everything that has arrived, then as much of
// the transmit ring as the device takes; then looks at the line. Gives how many bytes arrived.
std::size_t Service(Port& p) {
  const std::size_t received = TakeArrived(p);
  SendQueued(p);
  if (p.gone || !p.device) return received;
  host::SerialDevice& device = *p.device;
  const std::uint8_t errors = device.LineErrors();
  if (errors != 0) p.record.LineStatus = errors;
  if (device.Gone()) p.gone = true;
  return received;
}

// Only a device on real time can have been emptied just now.
bool JustDrained(const Port& p) {
  return p.pumping == Pumping::Background && p.line.baud > 0 &&
         host::SteadyNow() - p.drained < LineTime(p.line, 1);
}

// Before a caller looks at the receive ring: a device without a pump is serviced whole; with
// a pump, what has arrived is taken in at once, unless the device was emptied just now (a
// wait for bytes reads before it sleeps, so no sleep counts on such a look). A pump that
// waits on the device for the next byte takes each one in as it comes, so a look then reads
// nothing, unless the caller throws away what came (`all`). A flush right after a drain reads
// nothing either: what it could find came within a character's time, and would as well have
// come just after it.
void CatchUp(Port& p, bool all = false) {
  if (!HasPump(p)) {
    Service(p);
  } else if (!JustDrained(p) && (all || !p.takesEachByte)) {
    TakeArrived(p);
  }
}

// The pump of a device whose time only the callers move: it services the device when a caller
// asks for a round (or the port closes), never on its own, so that it touches the device only
// while that caller waits for it.
void PumpInRounds(Port& p, std::unique_lock<std::mutex>& held) {
  for (;;) {
    p.kick.wait(held, [&] { return p.roundWanted || !p.record.IsOpen || p.stopping; });
    if (p.stopping) return;
    Service(p);
    p.roundWanted = false;
    ++p.rounds;
    p.arrived.notify_all();
    if (!p.record.IsOpen) return;
  }
}

// Has the pump take a round and waits until it has.
void TakeRound(Port& p, std::unique_lock<std::mutex>& held) {
  const std::uint64_t before = p.rounds;
  p.roundWanted = true;
  p.kick.notify_one();
  p.arrived.wait(held, [&] { return p.rounds != before; });
}

// How long a caller that awaits `missing` bytes may sleep; zero: not at all. All that had
// arrived was just taken in, so the missing bytes need at least their time on the line, less
// the one that may be on its way and what the device may be holding back. A device wakes its
// waiter for every few bytes that come in, so the caller sleeps through most of that time
// instead of waiting on the device.
Steady::duration AwaitRest(const Port& p, std::uint16_t missing) {
  if (!p.record.IsOpen || !p.keepsPace || missing == 0) return Steady::duration::zero();
  const auto rest = std::chrono::duration_cast<Steady::duration>(
      (LineTime(p.line, missing - 1u) - p.heldBack) * kAwaitRestShare);
  if (rest < kShortestAwaitRest) return Steady::duration::zero();
  return std::min<Steady::duration>(rest, kLongestAwaitRest);
}

// After a sleep: a device that handed over more bytes than its line carries in that time (a
// pseudo-terminal written all at once, an adapter that holds bytes back longer) would have
// each sleep make its bytes late, so no wait sleeps on it any more. What the device
// may hold back is allowed for, and on one that holds nothing back the far end's own bursts.
void NotePace(Port& p, Steady::time_point restedSince, std::size_t received) {
  const Steady::duration carried =
      host::SteadyNow() - restedSince + std::max<Steady::duration>(p.heldBack, kFarEndSlack);
  if (received > static_cast<std::size_t>(carried / LineTime(p.line, 1)) + 1) {
    p.keepsPace = false;
  }
}

// How long the pump stands aside after a wait: the line time of kStandAsideBytes, at least its
// rest and at most its idle wait, so that a hang-up is still seen soon at any speed.
Steady::duration StandAsideTime(const Port& p) {
  return std::clamp<Steady::duration>(LineTime(p.line, kStandAsideBytes), kPumpRest,
                                      std::chrono::milliseconds(kIdleWaitMs));
}

// While a caller waits for input, or has done so lately, the pump leaves the line to it: not
// while something is queued that no waiter sends, nor once the port is closing.
bool StandsAside(const Port& p) {
  if (!p.record.IsOpen || p.stopping) return false;
  if (p.waiters > 0) return true;
  return (p.record.RingStatus & TxEmpty) != 0 && host::SteadyNow() < p.asideUntil;
}

// The background pump of a device that is not pumped by its callers. It keeps the line while
// no caller waits for input: it takes each byte in as it comes and sends what the device could
// not take at once. Once the port is closed it sends what is queued, then stops.
void Pump(Port& p) {
  // A fault on the pump ends the program with its report like one on the main thread.
  const host::FaultReadyThread faults;
  std::unique_lock<std::mutex> held(p.lock);
  if (p.pumping == Pumping::BackgroundInRounds) {
    PumpInRounds(p, held);
    return;
  }
  for (;;) {
    if (StandsAside(p)) {
      // Woken for something to send that no waiter sends, closing or stopping; while callers
      // go on waiting, it looks again after each stand-aside time.
      p.takesEachByte = false;
      const Steady::time_point until =
          p.waiters > 0 ? host::SteadyNow() + StandAsideTime(p) : p.asideUntil;
      p.kick.wait_until(held, until, [&] {
        return !p.record.IsOpen || p.stopping ||
               (p.waiters == 0 && (p.record.RingStatus & TxEmpty) == 0);
      });
      continue;
    }
    const std::size_t received = Service(p);
    const bool queued = (p.record.RingStatus & TxEmpty) == 0;
    if (p.gone || p.stopping) return;
    int timeoutMs = kIdleWaitMs;
    if (!p.record.IsOpen) {
      const auto left = p.drainDeadline - host::SteadyNow();
      if (!queued || left <= Steady::duration::zero()) return;
      timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    } else if ((received > 0 || (p.record.RingStatus & RxFull) != 0) && !queued) {
      // The rest ends for something to send, a caller awaiting bytes, closing or stopping. A
      // full ring rests too: what the device holds waits there until a caller reads the ring.
      p.takesEachByte = false;
      p.kick.wait_for(held, kPumpRest, [&] {
        return (p.record.RingStatus & TxEmpty) == 0 || p.waiters != 0 || !p.record.IsOpen ||
               p.stopping;
      });
      continue;
    }
    host::SerialDevice& device = *p.device;
    device.SetReceiveThreshold(1);
    p.takesEachByte = true;
    p.onDevice = true;
    held.unlock();
    device.Wait(queued, timeoutMs);
    held.lock();
    p.onDevice = false;
    if (p.waiters > 0) p.arrived.notify_all();
  }
}

// The caller that is to wait for input takes the line: a pump on the device is woken and left
// to step off it, so that only one thread takes bytes from the device while a count is awaited.
void TakeLine(Port& p, std::unique_lock<std::mutex>& held) {
  ++p.waiters;
  p.takesEachByte = false;
  if (!p.onDevice) return;
  p.device->Wake();
  p.arrived.wait(held, [&] { return !p.onDevice; });
}

// Gives the line back after a wait: the pump stands aside a while longer, for the next wait,
// unless something is queued that it must send.
void GiveLine(Port& p) {
  --p.waiters;
  p.asideUntil = host::SteadyNow() + StandAsideTime(p);
  if ((p.record.RingStatus & TxEmpty) == 0) p.kick.notify_one();
}

// Keeps the line until the receive ring holds count bytes, the device has gone or the deadline
// has come. While the bytes cannot all be in yet it sleeps, then it waits on the device until
// the last of them is in, so that it reaches the caller as soon as it arrives.
void KeepLineFor(Port& p, std::unique_lock<std::mutex>& held, std::uint16_t count,
                 Steady::time_point deadline) {
  const SerialRing rx = ReceiveRing(p.record);
  std::optional<Steady::time_point> restedSince;
  for (bool first = true;; first = false) {
    // Read first: a look that skipped a fresh drain may have left bytes in the device, and
    // the rest below counts on the ring being as full as the device allows. A wait that comes
    // right after a drain and cannot rest whatever came meanwhile (the rest only shrinks as
    // the ring fills) goes straight to the device, which counts those bytes as well.
    const bool straight =
        first && JustDrained(p) && AwaitRest(p, count - HeldBytes(rx)) == Steady::duration::zero();
    const std::size_t received = straight ? 0 : Service(p);
    if (received > 0) p.quiet = false;
    if (restedSince) {
      NotePace(p, *restedSince, received);
      // A rest that brought nothing is not taken again: the line is quiet, and the wait is on
      // the device for the first byte that comes before it sleeps through a block's time again.
      if (received == 0) p.quiet = true;
      restedSince.reset();
    }
    const std::uint16_t ringHolds = HeldBytes(rx);
    if (p.gone || ringHolds >= count) return;
    const Steady::time_point now = host::SteadyNow();
    if (now >= deadline) return;
    const std::uint16_t missing = count - ringHolds;
    const bool queued = (p.record.RingStatus & TxEmpty) == 0;
    const Steady::duration rest = queued || p.quiet
                                      ? Steady::duration::zero()
                                      : std::min(AwaitRest(p, missing), deadline - now);
    if (rest > Steady::duration::zero()) {
      restedSince = now;
      held.unlock();
      std::this_thread::sleep_for(rest);
      held.lock();
      continue;
    }
    // The device wakes the wait only once the last of the missing bytes is in.
    host::SerialDevice& device = *p.device;
    device.SetReceiveThreshold(p.quiet ? 1u : missing);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    held.unlock();
    device.Wait(queued, static_cast<int>(left.count()));
    held.lock();
  }
}

// Ends the pump's rest and its wait on the device; called without the lock held, after the
// reason was set under it.
void KickPump(Port& p) {
  p.kick.notify_one();
  p.device->Wake();
}

// Stops the pump and lets the device go without waiting for anything queued.
void Release(Port& p) {
  if (p.pump.joinable()) {
    {
      std::lock_guard<std::mutex> held(p.lock);
      p.stopping = true;
    }
    KickPump(p);
    p.pump.join();
  }
  p.device.reset();
}

// Queues the bytes under one hold of the lock. With a pump of its own the caller hands them to
// the device itself, all in one go where the ring holds them in one run; the pump is woken
// only for what the device could not take yet.
void Queue(std::uint8_t port, const std::uint8_t* bytes, std::size_t count) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr || count == 0) return;
  bool wake = false;
  {
    std::unique_lock<std::mutex> held(p->lock);
    const SerialRing tx = TransmitRing(p->record);
    if ((p->record.RingStatus & TxEmpty) != 0) EmptyRing(tx);
    for (std::size_t i = 0; i < count; ++i) {
      StoreByte(tx, bytes[i]);
      // On virtual time each byte goes out at once, as time stands still until the caller
      // moves it.
      if (p->pumping == Pumping::ByCaller) Service(*p);
      if (p->pumping == Pumping::BackgroundInRounds) TakeRound(*p, held);
    }
    if (p->pumping != Pumping::Background) return;
    SendQueued(*p);
    // The pump waits for output room only while something is queued.
    wake = (p->record.RingStatus & TxEmpty) == 0;
  }
  if (wake) KickPump(*p);
}

}  // namespace

void ResetSerialPorts() {
  for (Port& p : ports) {
    Release(p);
    if (std::exchange(p.traced, false)) trace::TraceTransferEnds();
    p.record = SerialPort{};
    p.gone = p.stopping = false;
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
  {
    std::lock_guard<std::mutex> held(p.lock);
    SerialPort& r = p.record;
    r.RxBuffer = std::move(rx);
    r.TxBuffer = std::move(tx);
    r.RxSize = rxSize;
    r.TxSize = txSize;
    // Rings left by an earlier use may not fit the new sizes, so they start empty.
    EmptyRing(ReceiveRing(r));
    EmptyRing(TransmitRing(r));
    r.IsOpen = true;
    p.gone = p.stopping = false;
    p.line = p.wanted = host::LineSettings{};
    p.opened = host::SteadyNow();
    p.traced = false;
    p.keepsPace = true;
    p.drained = Steady::time_point{};
    p.heldBack = device->HoldsBytesBack() ? kHeldBackByDevice : Steady::duration::zero();
    p.takesEachByte = false;
    p.waiters = 0;
    p.asideUntil = Steady::time_point{};
    p.onDevice = p.quiet = false;
    p.roundWanted = false;
    p.pumping = device->PumpingMode();
    p.device = std::move(device);
  }
  if (HasPump(p)) p.pump = std::thread(Pump, std::ref(p));
  return true;
}

void SetLineParams(std::uint8_t port, long baud, std::uint8_t dataBits, char parity,
                   std::uint8_t stopBits) {
  SetLineParams(port, {.baud = baud,
                       .dataBits = dataBits,
                       .parity = static_cast<host::Parity>(parity),
                       .stopBits = stopBits});
}

void SetLineParams(std::uint8_t port, const host::LineSettings& line) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return;
  const host::LineSettings wanted = ProgrammedLine(line);
  std::lock_guard<std::mutex> held(p->lock);
  p->wanted = wanted;
  if (!p->gone) p->line = p->device->Configure(wanted);
  p->keepsPace = true;
  EmptyRing(ReceiveRing(p->record));
  EmptyRing(TransmitRing(p->record));
}

void ClosePort(std::uint8_t port) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return;
  {
    std::lock_guard<std::mutex> held(p->lock);
    p->record.IsOpen = false;
    p->drainDeadline =
        host::SteadyNow() + LineTime(p->line, HeldBytes(TransmitRing(p->record))) + kDrainMargin;
    if (!HasPump(*p)) Service(*p);
  }
  if (HasPump(*p)) {
    KickPump(*p);
    p->pump.join();
  }
  p->device->Close();
  p->device.reset();
  bool traced = false;
  {
    std::lock_guard<std::mutex> held(p->lock);
    traced = std::exchange(p->traced, false);
    p->record.RxBuffer.reset();
    p->record.TxBuffer.reset();
  }
  // Everything that passed has been handed over: the pump has ended.
  if (traced) trace::TraceTransferEnds();
}

void TracePort(std::uint8_t port, const std::string& job) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr || !trace::WireTraceOpen()) return;
  std::lock_guard<std::mutex> held(p->lock);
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
  std::lock_guard<std::mutex> held(p->lock);
  const SerialRing rx = ReceiveRing(p->record);
  // What the ring holds came before anything the device has, so with a pump the device is
  // read only once the ring has run dry, not once for every byte of a block.
  if (!HasPump(*p) || HeldBytes(rx) == 0) CatchUp(*p);
  return TakeByte(rx).value_or(0);
}

void PutByte(std::uint8_t port, std::uint8_t value) { Queue(port, &value, 1); }

void PutString(std::uint8_t port, const std::string& text) {
  Queue(port, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::uint16_t BytesInBuffer(std::uint8_t port, char selector) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return 0;
  std::lock_guard<std::mutex> held(p->lock);
  CatchUp(*p);
  switch (UpperCaseLetter(selector)) {
    case 'I':
      return HeldBytes(ReceiveRing(p->record));
    case 'O':
      return HeldBytes(TransmitRing(p->record));
    default:
      return 0;
  }
}

void FlushBuffers(std::uint8_t port, char selector) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return;
  const char which = UpperCaseLetter(selector);
  std::lock_guard<std::mutex> held(p->lock);
  CatchUp(*p, true);
  if (which == 'I' || which == 'B') EmptyRing(ReceiveRing(p->record));
  if (which == 'O' || which == 'B') EmptyRing(TransmitRing(p->record));
}

bool AwaitBytes(std::uint8_t port, std::uint16_t count, unsigned timeoutMs) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return false;
  if (p->pumping != Pumping::Background) {
    // The device's wait runs virtual time on to the next moment something can change there;
    // a device that cannot tell, or a wait that ends at the next look anyway, moves it 1 ms.
    host::Clock& clock = host::TheClock();
    const std::uint64_t start = clock.NowMs();
    std::unique_lock<std::mutex> held(p->lock);
    for (std::uint64_t passed = 0; passed < timeoutMs; passed = clock.NowMs() - start) {
      const bool settled = p->gone || HeldBytes(ReceiveRing(p->record)) >= count;
      const std::uint64_t before = clock.NowMs();
      held.unlock();
      if (!settled) p->device->Wait(false, static_cast<int>(timeoutMs - passed));
      if (clock.NowMs() == before) clock.DelayMs(1);
      held.lock();
      if (HasPump(*p)) {
        TakeRound(*p, held);
      } else {
        Service(*p);
      }
      if (HeldBytes(ReceiveRing(p->record)) >= count) return true;
      if (p->gone) return false;
    }
    return false;
  }
  // The caller's own thread waits on the device meanwhile, so that a block's bytes wake one
  // thread, not two.
  const auto deadline = host::SteadyNow() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> held(p->lock);
  const SerialRing rx = ReceiveRing(p->record);
  if (p->gone || HeldBytes(rx) >= count) return HeldBytes(rx) >= count;
  TakeLine(*p, held);
  KeepLineFor(*p, held, count, deadline);
  GiveLine(*p);
  return HeldBytes(rx) >= count;
}

std::uint8_t LastLineStatus(std::uint8_t port) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return 0;
  std::lock_guard<std::mutex> held(p->lock);
  Service(*p);
  return p->record.LineStatus;
}

bool DeviceGone(std::uint8_t port) {
  Port* p = OpenPortNumbered(port);
  if (p == nullptr) return false;
  std::lock_guard<std::mutex> held(p->lock);
  // A pump of its own notices a failure at once; waits call this often, so it reads nothing.
  if (!HasPump(*p)) Service(*p);
  return p->gone;
}

host::PortTrouble LastPortTrouble(std::uint8_t port) {
  if (port < 1 || port > kPortCount) return host::PortTrouble::None;
  if (!ports[port - 1].record.IsOpen) return host::TheSerialPorts().Trouble(port);
  return DeviceGone(port) ? host::PortTrouble::Disconnected : host::PortTrouble::None;
}

std::string PortDeviceName(std::uint8_t port) {
  if (port < 1 || port > kPortCount) return {};
  return host::TheSerialPorts().DeviceName(port);
}
