// Job 996: the register sends its records.
#include <string>

#include "sim_jobs.h"

namespace {

using sim::Line;

constexpr int kMostSends = 4;  // the PC gives up after its fourth NAK of a block

struct Upload {
  const SimOptions& options;
  const std::vector<sim::Record>& records;
  Line& line;
  SimReport& report;

  bool Fail(const std::string& why) {
    report.result = why;
    return false;
  }

  // Waits for the PC, sends the header block and takes its answer; again from the start when
  // the PC lets go of the line before answering.
  bool Header() {
    const long long deadline = sim::MsFromNow(options.answerTimeoutMs);
    for (;;) {
      if (!line.WaitForPc(deadline)) return Fail("the PC did not open the line");
      if (!line.HeldFor(options.startDelayMs)) continue;
      line.Discard();
      if (options.mute) {
        report.faults.push_back("no header block sent (--mute)");
        line.WaitForPcToLeave(deadline);
        return Fail("muted: no header block sent");
      }
      if (options.badHeader) report.faults.push_back("header block \"0297\" ENQ (--bad-header)");
      if (!line.Send(sim::HeaderBlock(options.badHeader))) continue;
      const int answer = line.ReadByte(deadline);
      if (answer == Line::kClosed) continue;
      if (answer == Line::kTimeout) return Fail("no answer to the header block");
      if (answer != sim::kAck) return Fail("the header block was answered with " + Byte(answer));
      return true;
    }
  }

  static std::string Byte(int value) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (value == sim::kNak) return "NAK";
    return std::string("byte ") + kDigits[value >> 4] + kDigits[value & 15] + "h";
  }

  // The faults due once `done` blocks were acknowledged; false when the job ends here.
  bool Faults(long done) {
    const std::string after = " after " + Blocks(done);
    if (options.hangupAfter == done) {
      report.faults.push_back("line closed" + after + " (--hangup-after)");
      line.PullPlug();
      return Fail("hung up" + after);
    }
    if (options.garbageAfter == done) return SendGarbage(options, after, line, report);
    if (options.stallAfter == done) {
      std::string fault = "stalled" + after;
      if (options.stallPartial && done < static_cast<long>(records.size())) {
        line.Send(sim::DataBlock(sim::SequenceCharacter(done), records[done], false).substr(0, 70));
        fault += ", half of the next block sent";
      }
      report.faults.push_back(fault + " (--stall-after)");
      line.WaitForPcToLeave(sim::MsFromNow(options.answerTimeoutMs));
      return Fail("stalled" + after);
    }
    return true;
  }

  // Sends block `index` until it is acknowledged; false when the job ends.
  bool Block(long index) {
    const std::string name = "block " + std::to_string(index + 1);
    const bool chosen = options.badCheck.count(index + 1) != 0;
    if (chosen) {
      report.faults.push_back(
          "wrong check digits on " + name +
          (options.badCheckSends == 1
               ? std::string(" (first send)")
               : " (first " + std::to_string(options.badCheckSends) + " sends)"));
    }
    for (int sends = 1;; ++sends) {
      const bool wrong = chosen && sends <= options.badCheckSends;
      if (!line.Send(sim::DataBlock(sim::SequenceCharacter(index), records[index], wrong))) {
        return Fail("the PC closed the line at " + name);
      }
      ++report.blocks;
      const int answer = line.ReadByte(sim::MsFromNow(options.replyTimeoutMs));
      if (answer == Line::kClosed) return Fail("the PC closed the line at " + name);
      if (answer == Line::kTimeout) return Fail("no answer to " + name);
      if (answer == sim::kAck) {
        if (wrong) report.Remark("the PC acknowledged " + name + " with bad digits");
        return true;
      }
      if (answer == sim::kNak) {
        ++report.naks;
      } else {
        report.Remark(name + " answered with " + Byte(answer));
      }
      if (!wrong) report.Remark("the PC refused the good " + name);
      if (sends == kMostSends) return Fail(name + " refused four times");
    }
  }

  // The job; `header` false when the header block was already answered.
  void Run(bool header) {
    if ((header && !Header()) || !Faults(0)) return;
    for (long i = 0; i < static_cast<long>(records.size()); ++i) {
      if (!Block(i)) return;
      ++report.records;
      if (!Faults(i + 1)) return;
    }
    if (!line.Send(std::string(1, sim::kEot))) {
      Fail("the PC closed the line before EOT");
      return;
    }
    report.completed = true;
    report.result = "completed";
  }
};

}  // namespace

void RunUpload(const SimOptions& options, const std::vector<sim::Record>& records, sim::Line& line,
               SimReport& report) {
  Upload{options, records, line, report}.Run(true);
  Linger(options, line, report);
}

void SendRecords(const SimOptions& options, const std::vector<sim::Record>& records,
                 sim::Line& line, SimReport& report) {
  Upload{options, records, line, report}.Run(false);
}
