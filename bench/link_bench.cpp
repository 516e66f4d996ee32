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
#include <string>
#include <vector>

#include "host/memory_terminal.h"
#include "host/real_clock.h"
#include "host/seams.h"
#include "host/serial_device.h"
#include "host/virtual_clock.h"
#include "serial/serial_port.h"
#include "transfer/dump_file.h"
#include "transfer/link_blocks.h"
#include "transfer/link_protocol.h"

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
  host::LineSettings Configure(const host::LineSettings& wanted) override {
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
  void Wait(bool wantWrite, int timeoutMs) override { inner_->Wait(wantWrite, timeoutMs); }
  void Wake() override { inner_->Wake(); }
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

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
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
  DumpHeader header{};
  ok = file.IsOpen() && ReadDumpHeaderBytes(file, header);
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
  if (!WriteDumpHeader(file, MakeDumpHeader("BENCH", "0", "", "", ""))) return false;
  for (std::size_t done = 0; done < records.size(); done += kRecordsPerGroup) {
    const std::size_t count = std::min(kRecordsPerGroup, records.size() - done);
    if (!WriteRecordGroup(file, records.data() + done, count)) return false;
  }
  return file.Close();
}

// The PC's answer times: from the moment the last byte of each block came in to the next byte
// the PC sent (its ACK), or from each ACK that came in to the first byte of the next block.
std::vector<double> Turnarounds(bool upload, const ByteLog& log, std::size_t blocks) {
  std::vector<double> times;
  for (std::size_t k = 0; k < blocks; ++k) {
    if (upload) {
      const std::size_t lastIn = kHeaderBlock.size() + (k + 1) * kDataBlockSize - 1;
      const std::size_t ack = k + 1;
      if (lastIn < log.in.size() && ack < log.out.size()) {
        times.push_back(log.out[ack] - log.in[lastIn]);
      }
    } else if (k + 1 < blocks) {
      const std::size_t ackIn = k + 1;
      const std::size_t nextOut = kHeaderBlock.size() + (k + 1) * kDataBlockSize;
      if (ackIn < log.in.size() && nextOut < log.out.size()) {
        times.push_back(log.out[nextOut] - log.in[ackIn]);
      }
    }
  }
  std::sort(times.begin(), times.end());
  return times;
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
  ResetSerialPorts();
  if (!OpenPort(kPort, 256, 256)) {
    std::fputs("kavella-bench-link: COM1 cannot be opened (is KAVELLA_COM1 set?)\n", stderr);
    return 1;
  }
  SetLineParams(kPort, baud, 8, 'N', 1);

  const double cpuBefore = CpuSeconds();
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
    };
    outcome = ReceiveDump(kPort, operations);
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
    };
    outcome = SendDump(kPort, operations);
  }
  ClosePort(kPort);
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
  const std::vector<double> turns = Turnarounds(upload, log, upload ? records.size() : next);
  const double median = turns.empty() ? 0 : turns[turns.size() / 2];
  const double worst = turns.empty() ? 0 : turns.back();
  std::printf(
      "%s: %s, %zu records, %zu bytes\n"
      "  time %.3f s, line %.3f s, rate %.4f of the line\n"
      "  cpu %.3f s (%.2f%%)\n"
      "  PC turnaround (%s): median %.3f ms, worst %.3f ms over %zu blocks\n",
      mode.c_str(), OutcomeName(outcome), upload ? records.size() : next, bytes, elapsed,
      lineSeconds, lineSeconds / elapsed, cpu, 100.0 * cpu / elapsed,
      upload ? "last byte of block to ACK" : "ACK to next block", median * 1e3, worst * 1e3,
      turns.size());
  return outcome == LinkOutcome::Completed ? 0 : 1;
}
