#include "trace/wire_trace.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "host/real_clock.h"
#include "host/run_time.h"

namespace trace {
namespace {

using Steady = std::chrono::steady_clock;

// Room for a few seconds of both directions at any speed the line has, and more: the file
// falls behind only when the disk stalls.
constexpr std::size_t kQueueBytes = 256 * 1024;
// Kept free for the closing record and a note of what was dropped, which are never dropped.
constexpr std::size_t kReservedBytes = 1024;
// The writer comes for queued bytes once they fill this much of the queue.
constexpr std::size_t kWakeBytes = kQueueBytes / 2;
constexpr auto kDrainLimit = std::chrono::seconds(1);
// A burst's line is written once no byte has come for this long after its gap: the bytes of a
// burst reach the trace only as the driver takes them in, and it leaves them in the device
// while an awaited block cannot be in yet.
constexpr std::uint64_t kHandOverSlackUs = 500000;

enum class Kind : std::uint8_t { Begin, Bytes, Text, Dropped, End };

struct RecordHead {
  Kind kind = Kind::Text;
  WireDirection direction = WireDirection::FromRegister;
  std::uint32_t size = 0;
  std::uint64_t atUs = 0;  // Begin: the opening on the steady clock; otherwise since then
};
// Both pass through the queue as bytes.
static_assert(std::is_trivially_copyable_v<RecordHead>);
static_assert(std::is_trivially_copyable_v<host::LineSettings>);

std::uint64_t SteadyUs(Steady::time_point t) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
}

std::string DateAndTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Writes all of text; 0, or the system's error number when the file refused some of it.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing of a regular file: no room.
    if (n == 0) return ENOSPC;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

class TraceWriter {
 public:
  std::optional<std::string> Open(const std::string& path, std::string_view program) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::lock_guard<std::mutex> held(lock_);
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    reopened_ = true;
    program_ = program;
    path_ = path;
    return std::nullopt;
  }

  std::optional<TraceWriteFailure> TakeFailure() {
    std::lock_guard<std::mutex> held(lock_);
    return std::exchange(failure_, std::nullopt);
  }

  bool IsOpen() {
    std::lock_guard<std::mutex> held(lock_);
    return fd_ >= 0;
  }

  void Begin(const TraceHeading& heading) {
    const std::string line = HeadingLine({.program = program_,
                                          .job = heading.job,
                                          .dateAndTime = DateAndTime(),
                                          .port = heading.port,
                                          .device = heading.device,
                                          .wanted = heading.wanted,
                                          .readBack = heading.readBack});
    std::string payload(sizeof(host::LineSettings), '\0');
    std::memcpy(payload.data(), &heading.readBack, sizeof(host::LineSettings));
    payload += line;
    std::lock_guard<std::mutex> held(lock_);
    if (fd_ < 0) return;
    if (!started_) {
      // The writer lives as long as the program; the program's end does not wait for it.
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
    opened_ = heading.opened;
    tracing_ = true;
    PushLocked(Kind::Begin, WireDirection::FromRegister, SteadyUs(opened_), payload);
  }

  void Bytes(WireDirection direction, const std::uint8_t* data, std::size_t size) {
    if (!tracing_.load(std::memory_order_relaxed) || size == 0) return;
    const Steady::time_point now = host::SteadyNow();
    std::lock_guard<std::mutex> held(lock_);
    if (!tracing_) return;
    PushLocked(Kind::Bytes, direction, SteadyUs(now) - SteadyUs(opened_),
               std::string_view(reinterpret_cast<const char*>(data), size));
  }

  void Text(std::string_view line) {
    std::lock_guard<std::mutex> held(lock_);
    if (!tracing_) return;
    PushLocked(Kind::Text, WireDirection::FromRegister, 0, line);
  }

  void End() {
    std::unique_lock<std::mutex> held(lock_);
    if (!tracing_) return;
    tracing_ = false;
    PushLocked(Kind::End, WireDirection::FromRegister,
               SteadyUs(host::SteadyNow()) - SteadyUs(opened_), {});
    drained_.wait_for(held, kDrainLimit, [this] { return held_ == 0 && !writing_; });
  }

 private:
  // Queues one record whole, or counts it as dropped. A record that closes the transfer
  // (and the note of what was dropped before it) may use the reserve.
  void PushLocked(Kind kind, WireDirection direction, std::uint64_t atUs, std::string_view data) {
    if (!ring_) ring_ = std::make_unique<std::uint8_t[]>(kQueueBytes);
    if (droppedBytes_ + droppedLines_ > 0 &&
        RoomLocked(sizeof(RecordHead) + sizeof droppedBytes_ * 2, true)) {
      std::uint64_t counts[2] = {droppedBytes_, droppedLines_};
      const RecordHead note{Kind::Dropped, direction, sizeof counts, 0};
      PutLocked(&note, sizeof note);
      PutLocked(counts, sizeof counts);
      droppedBytes_ = droppedLines_ = 0;
    }
    const RecordHead head{kind, direction, static_cast<std::uint32_t>(data.size()), atUs};
    if (!RoomLocked(sizeof head + data.size(), kind == Kind::End)) {
      if (kind == Kind::Bytes) {
        droppedBytes_ += data.size();
      } else {
        ++droppedLines_;
      }
      return;
    }
    PutLocked(&head, sizeof head);
    PutLocked(data.data(), data.size());
    if (kind != Kind::Bytes) urgent_ = true;
    // Bytes wake the writer only from an idle wait: while a burst is open it comes at the
    // burst's end and takes all that was queued by then, not a wake-up for every chunk. A line
    // that runs without a pause (an unpaced one) may fill the queue before then, so the writer
    // comes once it is half full.
    const bool halfFull = held_ >= kWakeBytes && held_ - sizeof head - data.size() < kWakeBytes;
    if (urgent_ || waitingForData_ || halfFull) work_.notify_one();
  }

  bool RoomLocked(std::size_t size, bool mayUseReserve) const {
    const std::size_t free = kQueueBytes - held_;
    return size <= (mayUseReserve ? free : (free > kReservedBytes ? free - kReservedBytes : 0));
  }

  // Both copy in at most two pieces, the second from the ring's start. An empty record's data
  // may be no pointer at all.
  void PutLocked(const void* data, std::size_t size) {
    if (size == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t at = (start_ + held_) % kQueueBytes;
    const std::size_t first = std::min(size, kQueueBytes - at);
    std::memcpy(&ring_[at], bytes, first);
    std::memcpy(&ring_[0], bytes + first, size - first);
    held_ += size;
  }

  void TakeLocked(void* data, std::size_t size) {
    if (size == 0) return;
    auto* bytes = static_cast<std::uint8_t*>(data);
    const std::size_t first = std::min(size, kQueueBytes - start_);
    std::memcpy(bytes, &ring_[start_], first);
    std::memcpy(bytes + first, &ring_[0], size - first);
    start_ = (start_ + size) % kQueueBytes;
    held_ -= size;
  }

  void Run() {
    const host::FaultReadyThread faults;
    std::unique_lock<std::mutex> held(lock_);
    for (;;) {
      if (held_ == 0) {
        writing_ = false;
        urgent_ = false;
        drained_.notify_all();
        const std::optional<std::uint64_t> ends = bursts_ ? bursts_->EndsAtUs() : std::nullopt;
        if (ends) {
          const auto at =
              Steady::time_point(std::chrono::microseconds(openedUs_ + *ends + kHandOverSlackUs));
          work_.wait_until(held, at, [this] { return urgent_ || held_ >= kWakeBytes; });
          if (held_ == 0) {
            const std::uint64_t nowUs = SteadyUs(host::SteadyNow()) - openedUs_ - kHandOverSlackUs;
            const std::optional<std::string> line = bursts_->Idle(nowUs);
            held.unlock();
            if (line) Write(*line);
            held.lock();
          }
        } else {
          waitingForData_ = true;
          work_.wait(held, [this] { return held_ != 0; });
          waitingForData_ = false;
        }
        continue;
      }
      writing_ = true;
      if (reopened_) {
        reopened_ = false;
        writeFd_ = fd_;
        writePath_ = path_;
        failed_ = false;
      }
      RecordHead head;
      TakeLocked(&head, sizeof head);
      std::string data(head.size, '\0');
      TakeLocked(data.data(), data.size());
      held.unlock();
      Handle(head, data);
      held.lock();
    }
  }

  // On the writer thread, without the lock.
  void Handle(const RecordHead& head, const std::string& data) {
    switch (head.kind) {
      case Kind::Begin: {
        host::LineSettings line;
        std::memcpy(&line, data.data(), sizeof line);
        openedUs_ = head.atUs;
        bursts_.emplace(line);
        Write(data.substr(sizeof line));
        return;
      }
      case Kind::Bytes:
        if (!bursts_) return;
        if (auto line = bursts_->Add(head.direction, head.atUs, data)) Write(*line);
        return;
      case Kind::Text:
        WriteBurst();
        Write(data);
        return;
      case Kind::Dropped: {
        std::uint64_t counts[2];
        std::memcpy(counts, data.data(), sizeof counts);
        WriteBurst();
        Write(NoteLine("the trace file fell behind: " + std::to_string(counts[0]) + " bytes and " +
                       std::to_string(counts[1]) + " lines left out here"));
        return;
      }
      case Kind::End:
        WriteBurst();
        Write("closed: " + std::to_string(head.atUs / 1000) + " ms");
        bursts_.reset();
        return;
    }
  }

  void WriteBurst() {
    if (!bursts_) return;
    if (auto line = bursts_->Close()) Write(*line);
  }

  // A failed write ends the trace for the rest of the run, with a note if the file still
  // takes one.
  void Write(const std::string& line) {
    if (failed_) return;
    const int error = WriteAll(writeFd_, line + '\n');
    if (error == 0) return;
    failed_ = true;
    (void)WriteAll(writeFd_,
                   NoteLine("the trace stops here: " + std::string(std::strerror(error))) + '\n');
    std::lock_guard<std::mutex> held(lock_);
    failure_ = TraceWriteFailure{.path = writePath_, .error = error};
  }

  std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable drained_;
  bool started_ = false;
  std::string program_;
  int fd_ = -1;
  std::string path_;
  bool reopened_ = false;  // the writer takes fd_ up at its next record
  std::optional<TraceWriteFailure> failure_;
  std::atomic<bool> tracing_{false};
  Steady::time_point opened_{};
  std::unique_ptr<std::uint8_t[]> ring_;
  std::size_t start_ = 0;
  std::size_t held_ = 0;
  bool writing_ = false;
  bool urgent_ = false;          // a record other than bytes is queued
  bool waitingForData_ = false;  // the writer waits with no burst open
  std::uint64_t droppedBytes_ = 0;
  std::uint64_t droppedLines_ = 0;
  // The writer thread's own.
  int writeFd_ = -1;
  std::string writePath_;
  bool failed_ = false;
  std::uint64_t openedUs_ = 0;
  std::optional<TraceBursts> bursts_;
};

// Never destroyed: the writer may still run while the program ends.
TraceWriter& Writer() {
  static TraceWriter* writer = new TraceWriter;
  return *writer;
}

}  // namespace

std::optional<std::string> OpenWireTrace(const std::string& path, std::string_view program) {
  return Writer().Open(path, program);
}

bool WireTraceOpen() { return Writer().IsOpen(); }

std::optional<TraceWriteFailure> TakeTraceWriteFailure() { return Writer().TakeFailure(); }

void TraceTransferBegins(const TraceHeading& heading) { Writer().Begin(heading); }

void TraceBytes(WireDirection direction, const std::uint8_t* data, std::size_t size) {
  Writer().Bytes(direction, data, size);
}

void TraceMessage(std::string_view text) { Writer().Text(MessageLine(text)); }

void TraceQuestion(std::string_view question, bool yes) {
  Writer().Text(QuestionLine(question, yes));
}

void TraceTransferEnds() { Writer().End(); }

}  // namespace trace
