#include "link/line_reader.h"

#include <algorithm>
#include <span>

#include "host/seams.h"

namespace {

// The longest stretch of a wait for input between two calls of its waiting operation: long
// enough that the wait for a download block's answer at 9600 baud (about 150 ms) is one
// sleep, short enough that the keys, a resize and a stop signal are seen within a quarter
// second.
constexpr unsigned kKeySliceMs = 250;

}  // namespace

std::uint64_t LinkNow() { return host::TheClock().NowMs(); }

bool WaitForInputUntil(SerialPort& port, std::uint16_t count, std::uint64_t deadline,
                       const std::function<void()>& waiting) {
  waiting();
  // Every millisecond of the wait but the last ends with a look at the ring.
  for (std::uint64_t now = LinkNow(); now + 1 < deadline; now = LinkNow()) {
    const auto slice =
        static_cast<unsigned>(std::min<std::uint64_t>(deadline - 1 - now, kKeySliceMs));
    const bool arrived = port.AwaitBytes(count, slice);
    waiting();
    if (arrived) return true;
    if (port.DeviceGone()) return false;
  }
  if (LinkNow() < deadline) host::TheClock().DelayMs(1);
  return false;
}

LineReader::LineReader(SerialPort& port, const std::function<void()>& waiting,
                       LineEvidence& evidence)
    : port_(port), waiting_(waiting), evidence_(evidence) {}

bool LineReader::Await(std::size_t count, std::uint64_t deadline) {
  Collect();
  const std::size_t missing = count > held_.size() ? count - held_.size() : 0;
  const auto wanted = static_cast<std::uint16_t>(std::min<std::size_t>(missing, UINT16_MAX));
  const bool arrived = WaitForInputUntil(port_, wanted, deadline, waiting_);
  Collect();
  return arrived || held_.size() >= count;
}

void LineReader::Collect() {
  // A ring's count at a time: each count looks at the device, which had no more once the ring
  // did not come full.
  for (;;) {
    std::uint16_t count = port_.BytesInBuffer(Ring::Receive);
    const bool full = count > 0 && count == port_.RingSize(Ring::Receive);
    const std::uint64_t now = LinkNow();
    for (; count > 0; --count) held_ += static_cast<char>(port_.GetByte());
    arrivedAt_.resize(held_.size(), now);
    if (!full) return;
  }
}

std::string LineReader::Take(std::size_t count) {
  count = std::min(count, held_.size());
  std::string bytes = held_.substr(0, count);
  if (count > 0) lastTakenAt_ = arrivedAt_[count - 1];
  held_.erase(0, count);
  arrivedAt_.erase(arrivedAt_.begin(), arrivedAt_.begin() + static_cast<std::ptrdiff_t>(count));
  taken_ += count;
  return bytes;
}

void LineReader::Skip(std::size_t count) {
  count = std::min(count, held_.size());
  evidence_.NoteUnused(std::string_view(held_).substr(0, count),
                       std::span(arrivedAt_).first(count));
  static_cast<void>(Take(count));
}

void LineReader::SkipAll() {
  Collect();
  Skip(held_.size());
}

bool LineReader::DeviceGone() const { return port_.DeviceGone(); }
