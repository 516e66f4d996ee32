// kavella-bench-link: runs one upload or download over COM1 (KAVELLA_COM1 names the device,
// such as the register simulator's pseudo-terminal) with the screen kept in memory, and prints
// what the exchange cost: its time against the line's own time for the bytes, the program's
// CPU time, and how long the PC took to answer each block. A thin layer over the device logs
// when every byte went in and out, so the turnarounds are measured at the device itself.
//
//   kavella-bench-link upload OUT.DMP [BAUD]     receive a dump and write it to OUT.DMP
//   kavella-bench-link download IN.DMP [BAUD]    send the records of IN.DMP
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/real_clock.h"
#include "host/seams.h"
#include "host/serial_device.h"
#include "host/text_memory.h"
#include "host_doubles/memory_terminal.h"
#include "host_doubles/virtual_clock.h"
#include "link/dump_file.h"
#include "link/link_blocks.h"
#include "link/link_protocol.h"
#include "serial/serial_port.h"

namespace {

constexpr std::uint8_t kPort = 1;

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The moment each byte passed the device, one entry per byte, in order.
struct ByteLog {
  std::vector<double> in;
  std::vector<double> out;
};

class LoggedDevice : public host::SerialDevice {
 public:
  LoggedDevice(std::unique_ptr<host::SerialDevice> inner, ByteLog& log)
      : inner_(std::move(inner)), log_(log) {}
  std::optional<host::LineSettings> Configure(const host::LineSettings& wanted) override {
    return inner_->Configure(wanted);
  }
  std::size_t Receive(std::uint8_t* data, std::size_t size) override {
    const std::size_t n = inner_->Receive(data, size);
    if (n > 0) log_.in.insert(log_.in.end(), n, MonotonicSeconds());
    return n;
  }
  std::size_t Transmit(const std::uint8_t* data, std::size_t size) override {
    const std::size_t n = inner_->Transmit(data, size);
    if (n > 0) log_.out.insert(log_.out.end(), n, MonotonicSeconds());
    return n;
  }
  std::uint8_t LineErrors() override { return inner_->LineErrors(); }
  bool Gone() const override { return inner_->Gone(); }
  std::chrono::microseconds CharacterTime() const override { return inner_->CharacterTime(); }
  host::Clock& LineClock() override { return inner_->LineClock(); }
  void Wait(bool wantWrite, std::size_t bytes, int timeoutMs) override {
    inner_->Wait(wantWrite, bytes, timeoutMs);
  }
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<host::SerialDevice> inner_;
  ByteLog& log_;
};

class LoggedPorts : public host::SerialPorts {
 public:
  explicit LoggedPorts(ByteLog& log) : log_(log) {}
  bool Detect(std::uint8_t port) override { return host::SystemSerialPorts().Detect(port); }
  std::unique_ptr<host::SerialDevice> Open(std::uint8_t port) override {
    auto device = host::SystemSerialPorts().Open(port);
    if (!device) return nullptr;
    return std::make_unique<LoggedDevice>(std::move(device), log_);
  }

 private:
  ByteLog& log_;
};

// The whole program's processor time, or only the calling thread's.
double CpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

const char* OutcomeName(LinkOutcome outcome) {
  static const char* const kNames[] = {"Completed",     "HeaderTimeout", "BlockStartTimeout",
                                       "BlockTimeout",  "RetryTimeout",  "TooManyRetries",
                                       "StoreFailed",   "EnquiryFailed", "AckTimeout",
                                       "TooManyErrors", "ReadFailed",    "Cancelled"};
  return kNames[static_cast<int>(outcome)];
}

std::vector<DumpRecord> ReadRecords(const std::string& name, bool& ok) {
  std::vector<DumpRecord> records;
  host::File file = host::File::OpenRead(name);
  ok = file.IsOpen() && ReadDumpHeaderBytes(file).has_value();
  auto group = std::make_unique<RecordGroup>();
  for (int n = ok ? -1 : 0; n != 0;) {
    n = ReadRecordGroup(file, *group);
    if (n < 0) {
      ok = false;
      break;
    }
    records.insert(records.end(), group->begin(), group->begin() + n);
  }
  return records;
}

bool WriteRecords(const std::string& name, const std::vector<DumpRecord>& records) {
  host::File file = host::File::Create(name);
  if (!WriteDumpHeader(file, MakeDumpHeader({.ecrModel = "BENCH", .serialNumber = "0"})))
    return false;
  for (std::size_t done = 0; done < records.size(); done += kRecordsPerGroup) {
    const std::size_t count = std::min(kRecordsPerGroup, records.size() - done);
    if (!WriteRecordGroup(file, records.data() + done, count)) return false;
  }
  return file.Close();
}

struct Spread {
  double median = 0;
  double worst = 0;
  double total = 0;
  std::size_t count = 0;
};

Spread SpreadOf(std::vector<double> times) {
  Spread spread;
  std::sort(times.begin(), times.end());
  spread.count = times.size();
  for (double t : times) spread.total += t;
  if (!times.empty()) {
    spread.median = times[times.size() / 2];
    spread.worst = times.back();
  }
  return spread;
}

// The gaps of a whole exchange, read off the byte log. Block k (from 0) takes the bytes from
// 5 + 141 k on in the direction of the data; the answer to the header is answer 0 and the
// answer to block k is answer k + 1 in the other direction.
struct Gaps {
  Spread pc;       // from the last byte of a block to the PC's ACK (upload), or from an ACK to
                   // the PC's next block (download)
  Spread peer;     // from the PC's ACK to the register's next block (upload), or from the last
                   // byte of a block to the register's ACK (download, line time included)
  Spread blockIn;  // first to last byte of each block as it came in (upload)
};

Gaps GapsOf(bool upload, const ByteLog& log, std::size_t blocks) {
  const std::vector<double>& data = upload ? log.in : log.out;
  const std::vector<double>& answers = upload ? log.out : log.in;
  auto first = [](std::size_t k) { return kHeaderBlock.size() + k * kDataBlockSize; };
  auto last = [&](std::size_t k) { return first(k + 1) - 1; };
  std::vector<double> pc, peer, blockIn;
  for (std::size_t k = 0; k < blocks && last(k) < data.size() && k + 1 < answers.size(); ++k) {
    if (upload) {
      pc.push_back(answers[k + 1] - data[last(k)]);
      peer.push_back(data[first(k)] - answers[k]);
      blockIn.push_back(data[last(k)] - data[first(k)]);
    } else {
      pc.push_back(data[first(k)] - answers[k]);
      peer.push_back(answers[k + 1] - data[last(k)]);
    }
  }
  return {SpreadOf(pc), SpreadOf(peer), SpreadOf(blockIn)};
}

int Usage() {
  std::fputs(
      "usage: kavella-bench-link upload OUT.DMP [BAUD]\n"
      "       kavella-bench-link download IN.DMP [BAUD]\n"
      "Runs one exchange over COM1 (KAVELLA_COM1 names its device) with the line set to BAUD\n"
      "(9600), 8 data bits, no parity, 1 stop bit, and prints its figures.\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  const std::string name = argv[2];
  const long baud = argc > 3 ? std::atol(argv[3]) : 9600;
  const bool upload = mode == "upload";
  if (!upload && mode != "download") return Usage();

  host::RealClock clock;
  host::VirtualClock screenClock;
  host::MemoryTerminal terminal(screenClock);
  host::UseClock(clock);
  host::UseTerminal(terminal);
  ByteLog log;
  log.in.reserve(1 << 20);
  log.out.reserve(1 << 20);
  LoggedPorts ports(log);
  host::UseSerialPorts(ports);

  std::vector<DumpRecord> records;
  if (!upload) {
    bool ok = false;
    records = ReadRecords(name, ok);
    if (!ok) {
      std::fprintf(stderr, "kavella-bench-link: cannot read %s\n", name.c_str());
      return 1;
    }
  }
  const std::unique_ptr<SerialPort> port = OpenPort(kPort, 256, 256);
  if (!port) {
    std::fputs("kavella-bench-link: COM1 cannot be opened (is KAVELLA_COM1 set?)\n", stderr);
    return 1;
  }
  if (!port->SetLineParams(
          {.baud = baud, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1})) {
    std::fputs("kavella-bench-link: COM1 refused the line settings\n", stderr);
    return 1;
  }

  const double cpuBefore = CpuSeconds();
  const double mainBefore = CpuSeconds(RUSAGE_THREAD);
  LinkOutcome outcome;
  std::size_t next = 0;
  if (upload) {
    ReceiveOperations operations{
        [] {},
        [](std::uint32_t) {},
        [&](const DumpRecord& record) {
          records.push_back(record);
          return true;
        },
        [] { return true; },
        [] { return false; },
        [] {},
    };
    outcome = ReceiveDump(*port, operations).outcome;
  } else {
    SendOperations operations{
        [] {},
        [](std::uint32_t) {},
        [&] {
          NextRecordResult result;
          result.present = next < records.size();
          if (result.present) result.record = records[next++];
          return result;
        },
        [] { return false; },
        [] {},
        // Nobody is there to answer: the run ends against a silent register.
        [] { return false; },
    };
    outcome = SendDump(*port, operations).outcome;
  }
  const double mainCpu = CpuSeconds(RUSAGE_THREAD) - mainBefore;
  port->Close();
  const double cpu = CpuSeconds() - cpuBefore;
  host::UseSerialPorts(host::SystemSerialPorts());

  if (upload && outcome == LinkOutcome::Completed && !WriteRecords(name, records)) {
    std::fprintf(stderr, "kavella-bench-link: cannot write %s\n", name.c_str());
    return 1;
  }
  if (log.in.empty() || log.out.empty()) {
    std::printf("%s: %s, nothing went over the line\n", mode.c_str(), OutcomeName(outcome));
    return 1;
  }
  // From the first byte on the line to the last, plus the last byte's own time.
  const double charSeconds = 10.0 / static_cast<double>(baud);
  const double first = std::min(log.in.front(), log.out.front());
  const double last = std::max(log.in.back(), log.out.back());
  const std::size_t bytes = log.in.size() + log.out.size();
  const double elapsed = last - first + charSeconds;
  const double lineSeconds = static_cast<double>(bytes) * charSeconds;
  const std::size_t blocks = upload ? records.size() : next;
  const Gaps gaps = GapsOf(upload, log, blocks);
  std::printf("%s: %s, %zu records, %zu bytes\n", mode.c_str(), OutcomeName(outcome), blocks,
              bytes);
  std::printf("  time %.3f s, line %.3f s, rate %.4f of the line\n", elapsed, lineSeconds,
              lineSeconds / elapsed);
  std::printf("  cpu %.3f s (%.2f%%), of which the exchange's own thread %.3f s\n", cpu,
              100.0 * cpu / elapsed, mainCpu);
  // Ground truth whatever the driver's timing: how long the line stood idle at each turn, both
  // sides' answer times together (the header's turn and each block's).
  std::printf("  line idle per turn, both sides together: %.3f ms\n",
              1e3 * (elapsed - lineSeconds) / static_cast<double>(blocks + 1));
  // The line stands idle while the PC makes up its answer; the rest of the time beyond the
  // line's own is the register's.
  std::printf("  rate with only the PC's answer times added to the line's: %.4f\n",
              lineSeconds / (lineSeconds + gaps.pc.total));
  auto show = [](const char* what, const Spread& spread) {
    if (spread.count == 0) return;
    std::printf("  %s: median %.3f ms, worst %.3f ms (%zu blocks)\n", what, spread.median * 1e3,
                spread.worst * 1e3, spread.count);
  };
  if (upload) {
    show("PC, last byte of a block to its ACK", gaps.pc);
    show("register, ACK to its next block", gaps.peer);
    // From the first byte's arrival to the last's: 140 character times.
    char what[96];
    std::snprintf(what, sizeof what, "register, one block on the line (it needs %.3f ms)",
                  1e3 * charSeconds * (kDataBlockSize - 1));
    show(what, gaps.blockIn);
  } else {
    show("PC, ACK to the next block", gaps.pc);
    show("register, last byte of a block handed over to its ACK", gaps.peer);
  }
  return outcome == LinkOutcome::Completed ? 0 : 1;
}
