#include "sim_replay.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "trace/wire_trace_format.h"

namespace sim {
namespace {

// How the trace writes the bytes, for remarks that a reader checks against it; a block's
// worth is told by its ends.
std::string Shown(const std::string& bytes) {
  std::string text = trace::EncodeWireBytes(bytes);
  if (text.size() > 40) text = text.substr(0, 20) + "..." + text.substr(text.size() - 12);
  return text;
}

// The options hold the trace's line (LoadReplay put it there).
long LineMs(const SimOptions& options, std::size_t bytes) {
  return static_cast<long>(static_cast<long long>(bytes) * CharacterNs(options) / 1'000'000);
}

struct Replay {
  Replay(const SimOptions& o, const TracedTransfer& t, Line& l) : options(o), trace(t), line(l) {}

  const SimOptions& options;
  const TracedTransfer& trace;
  Line& line;
  long sent = 0;
  long received = 0;
  long differences = 0;
  bool played = false;
  std::string result;
  std::vector<std::string> remarks;

  std::string Where(std::size_t index) const {
    return "burst " + std::to_string(index + 1) + " (" + std::to_string(trace.bursts[index].atMs) +
           " ms)";
  }

  // How a burst went: played, the replay ends, or it starts again from the trace's first burst.
  enum class Step { Played, Ended, Again };

  // Until the PC's first byte has come, a PC that lets go of the line (it opens the port once
  // to look for it) starts the replay again once it is back, as the register sends its header
  // again when the PC opens the line anew.
  Step LetGo(std::size_t index) {
    if (received == 0 && line.Plugged() && line.WaitForPc(MsFromNow(options.answerTimeoutMs))) {
      return Step::Again;
    }
    result = "the PC closed the line at " + Where(index);
    return Step::Ended;
  }

  // Takes the PC's burst: as many bytes as the trace shows.
  Step Take(std::size_t index) {
    const std::string& expected = trace.bursts[index].bytes;
    // The user starts the transfer: the PC's first burst may be long in coming.
    const long wait = received == 0 ? options.answerTimeoutMs : options.replyTimeoutMs;
    std::string got;
    while (got.size() < expected.size()) {
      const int b = line.ReadByte(MsFromNow(wait));
      if (b == Line::kClosed && got.empty()) return LetGo(index);
      if (b < 0) {
        if (!got.empty()) Differs(index, got);
        result = (b == Line::kClosed ? "the PC closed the line at " : "the PC sent nothing at ") +
                 Where(index);
        return Step::Ended;
      }
      got += static_cast<char>(b);
    }
    ++received;
    if (got != expected) Differs(index, got);
    return Step::Played;
  }

  void Differs(std::size_t index, const std::string& got) {
    const std::string& expected = trace.bursts[index].bytes;
    const auto from = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    remarks.push_back(Where(index) + ": the PC sent " + Shown(got) + " where the trace shows " +
                      Shown(expected) + " (from byte " +
                      std::to_string(from.first - got.begin() + 1) + " on)");
    ++differences;
  }

  // Sends the register's burst `gapMs` after the line last fell quiet.
  Step Give(std::size_t index, long gapMs) {
    if (!line.HeldFor(gapMs) || !line.Send(trace.bursts[index].bytes)) return LetGo(index);
    ++sent;
    return Step::Played;
  }

  void Run() {
    if (!line.WaitForPc(MsFromNow(options.answerTimeoutMs))) {
      result = "the PC did not open the line";
      return;
    }
    long quietSinceMs = 0;  // in the trace: when the line last fell quiet
    std::size_t i = 0;
    while (i < trace.bursts.size()) {
      const TraceBurst& burst = trace.bursts[i];
      const Step step =
          burst.fromRegister ? Give(i, std::max(0L, burst.atMs - quietSinceMs)) : Take(i);
      if (step == Step::Ended) return;
      if (step == Step::Again) {
        sent = 0;
        quietSinceMs = 0;
        i = 0;
        continue;
      }
      quietSinceMs = std::max(quietSinceMs, burst.atMs + LineMs(options, burst.bytes.size()));
      ++i;
    }
    played = true;
    result = "the whole trace played";
    // Whatever the PC sends beyond the trace is a difference too.
    long more = 0;
    const long long deadline = MsFromNow(options.lingerMs);
    while (line.ReadByte(deadline) >= 0) ++more;
    if (more > 0) {
      remarks.push_back("the PC sent " + std::to_string(more) + " bytes more than the trace shows");
      ++differences;
    }
  }
};

}  // namespace

bool LoadReplay(SimOptions& options, TracedTransfer& transfer, std::string& error) {
  std::vector<TracedTransfer> transfers;
  if (!ReadTraceFile(options.replay, transfers, error)) return false;
  const long count = static_cast<long>(transfers.size());
  if (options.replayTransfer > count) {
    error = options.replay + " holds " + std::to_string(count) +
            (count == 1 ? " transfer" : " transfers") + ", no transfer " +
            std::to_string(options.replayTransfer);
    return false;
  }
  const long chosen = options.replayTransfer > 0 ? options.replayTransfer : count;
  transfer = transfers[static_cast<std::size_t>(chosen - 1)];
  options.replayTransfer = chosen;
  options.replayCount = count;
  options.job = transfer.job;
  options.baud = transfer.line.baud;
  options.dataBits = transfer.line.dataBits;
  options.parity = transfer.line.parity;
  options.stopBits = transfer.line.stopBits;
  return true;
}

int RunReplay(const SimOptions& options, const TracedTransfer& transfer, Line& line) {
  Replay replay{options, transfer, line};
  replay.Run();
  line.PullPlug();
  if (!replay.played && !StopReason().empty()) replay.result = StopReason();
  const bool asTraced = replay.played && replay.differences == 0;
  std::printf("job: replay of %s\n", transfer.job == 996 ? "upload (996)" : "download (998)");
  std::printf("trace: %s, transfer %ld of %ld: %s\n", options.replay.c_str(),
              options.replayTransfer, options.replayCount, transfer.heading.c_str());
  std::printf("result: %s\n", replay.result.c_str());
  std::printf("bursts sent: %ld of %ld\n", replay.sent,
              static_cast<long>(std::count_if(transfer.bursts.begin(), transfer.bursts.end(),
                                              [](const TraceBurst& b) { return b.fromRegister; })));
  std::printf("bursts received: %ld\n", replay.received);
  std::printf("the PC sent what the trace shows: %s\n", asTraced ? "yes" : "no");
  for (const std::string& remark : replay.remarks) std::printf("remark: %s\n", remark.c_str());
  std::fflush(stdout);
  return asTraced ? 0 : 1;
}

}  // namespace sim
