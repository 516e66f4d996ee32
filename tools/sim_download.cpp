// Job 998: the register takes records from the PC.
#include <map>
#include <set>
#include <string>

#include "sim_jobs.h"

namespace {

using sim::Line;

struct Download {
  const SimOptions& options;
  sim::DumpWriter* writer;
  std::vector<sim::Record>* kept;  // the records taken, when asked for
  Line& line;
  SimReport& report;
  std::map<long, int> naksGiven;  // injected NAKs per block
  std::set<long> noisy;           // blocks whose ACK had noise ahead of it

  bool Fail(const std::string& why) {
    report.result = why;
    return false;
  }

  bool Answer(char answer) {
    if (answer == sim::kNak) ++report.naks;
    return line.Send(std::string(1, answer));
  }

  // A NAK for a block; with --stall-after-nak nothing is answered afterwards. False when the
  // job ends.
  bool Refuse(const std::string& name) {
    if (!Answer(sim::kNak)) return false;
    if (!options.stallAfterNak) return true;
    report.faults.push_back("no answer after the NAK for " + name + " (--stall-after-nak)");
    line.WaitForPcToLeave(sim::MsFromNow(options.answerTimeoutMs));
    return Fail("stalled after a NAK for " + name);
  }

  // Waits for "0296" ENQ and answers it; a PC that lets go of the line may come back.
  bool Header() {
    const long long deadline = sim::MsFromNow(options.answerTimeoutMs);
    std::string last;
    for (;;) {
      if (!line.WaitForPc(deadline)) return Fail("the PC did not open the line");
      const int b = line.ReadByte(deadline);
      if (b == Line::kClosed) {
        last.clear();
        continue;
      }
      if (b == Line::kTimeout) return Fail("no header block came");
      last.push_back(static_cast<char>(b));
      if (last.size() > 5) last.erase(0, last.size() - 5);
      if (b != sim::kEnq) continue;
      if (last != sim::HeaderBlock()) {
        report.Remark("a wrong header block came and was answered with NAK");
        Answer(sim::kNak);
        continue;
      }
      if (options.mute) {
        report.faults.push_back("header block not answered (--mute)");
        line.WaitForPcToLeave(deadline);
        return Fail("muted: header block not answered");
      }
      if (options.badHeader) {
        report.faults.push_back("header block answered with NAK (--bad-header)");
        Answer(sim::kNak);
        return Fail("header block refused");
      }
      if (options.hangupAtHeader) {
        report.faults.push_back("line closed at the header block, unanswered (--hangup-at-header)");
        line.PullPlug();
        return Fail("hung up at the header block");
      }
      return Answer(sim::kAck) || Fail("the PC closed the line after its header block");
    }
  }

  // The 140 bytes after a block's STX; false when the job ends.
  bool BlockBody(std::string& block, const std::string& name) {
    // One deadline covers all 140 bytes, and an STX among them is taken as data, not as a new
    // start.
    const long long deadline = sim::MsFromNow(options.replyTimeoutMs);
    while (block.size() < sim::kBlockSize) {
      const int b = line.ReadByte(deadline);
      if (b == Line::kClosed) return Fail("the PC closed the line within " + name);
      if (b == Line::kTimeout) return Fail("timeout within " + name);
      block.push_back(static_cast<char>(b));
    }
    return true;
  }

  // The faults due when the block after `taken` good ones has come; false when the job ends.
  bool Faults(long taken) {
    const std::string after = " after " + Blocks(taken);
    // With both options at the same count garbage wins, because SendGarbage returns false and ends
    // the job.
    if (options.garbageAfter == taken) return SendGarbage(options, after, line, report);
    if (options.stallAfter == taken) {
      report.faults.push_back("stopped answering" + after + " (--stall-after)");
      line.WaitForPcToLeave(sim::MsFromNow(options.answerTimeoutMs));
      return Fail("stalled" + after);
    }
    return true;
  }

  // --hangup-after: the plug is pulled once `taken` blocks have been acknowledged, at once or
  // with --hangup-delay up to so much later, as soon as the PC's next byte has come. False
  // when the job ends here.
  bool HangUpAfter(long taken) {
    if (options.hangupAfter != taken) return true;
    std::string fault = "line closed after " + Blocks(taken);
    if (options.hangupDelayMs > 0) {
      const int next = line.ReadByte(sim::MsFromNow(options.hangupDelayMs));
      if (next == sim::kEot) {
        fault += ", once the PC's EOT had come";
        report.completed = true;
        report.result = "completed";
      } else if (next >= 0) {
        fault += ", once the PC's next byte had come";
      } else if (next == Line::kTimeout) {
        fault += " and " + std::to_string(options.hangupDelayMs) + " ms, before the PC's EOT";
      }
    }
    report.faults.push_back(fault + " (--hangup-after)");
    line.PullPlug();
    return report.completed ? false : Fail("hung up after " + Blocks(taken));
  }

  // The ACK of block `number`, with --noise-before-ack a noise byte ahead of its first.
  bool Acknowledge(long number) {
    if (options.noiseBeforeAck.count(number) == 0 || !noisy.insert(number).second) {
      return Answer(sim::kAck);
    }
    report.faults.push_back("noise byte 5Ah before the ACK of block " + std::to_string(number) +
                            " (--noise-before-ack)");
    return line.Send(std::string{'\x5A', sim::kAck});
  }

  // The job; `header` false when the header block was already answered.
  void Run(bool header) {
    // The auto job has set the cable up for the whole session.
    if (header) SetUpCable(options, line, report);
    if (options.anySequence) {
      report.faults.push_back("blocks kept whatever their sequence character (--any-sequence)");
    }
    if ((header && !Header()) || !HangUpAfter(0)) return;
    long taken = 0;
    long noise = 0;
    for (;;) {
      const int start = line.ReadByte(sim::MsFromNow(options.replyTimeoutMs));
      if (start == Line::kClosed) {
        Fail("the PC closed the line after " + Blocks(taken));
        break;
      }
      if (start == Line::kTimeout) {
        Fail("no block or EOT after " + Blocks(taken));
        break;
      }
      if (start == sim::kEot) {
        report.completed = true;
        report.result = "completed";
        break;
      }
      if (start != sim::kStx) {
        ++noise;
        continue;
      }
      const std::string name = "block " + std::to_string(taken + 1);
      std::string block(1, sim::kStx);
      if (!BlockBody(block, name)) break;
      ++report.blocks;
      if (!Faults(taken)) break;
      sim::Record record;
      const sim::BlockFault fault = sim::CheckBlock(
          block, options.anySequence ? std::nullopt : std::optional(sim::SequenceCharacter(taken)),
          record);
      if (fault != sim::BlockFault::None) {
        ++report.badBlocks;
        report.Remark(name + ": " + sim::BlockFaultText(fault));
        if (!Refuse(name)) break;
        continue;
      }
      if (options.nak.count(taken + 1) != 0 && naksGiven[taken + 1] < options.nakTimes) {
        if (naksGiven[taken + 1]++ == 0) {
          report.faults.push_back(
              "NAK for " + name +
              (options.nakTimes == 1
                   ? std::string(" (first reception)")
                   : " (first " + std::to_string(options.nakTimes) + " receptions)"));
        }
        if (!Refuse(name)) break;
        continue;
      }
      if (writer != nullptr && !writer->Append(record)) {
        Fail("cannot write the dump file");
        break;
      }
      if (kept != nullptr) kept->push_back(record);
      ++taken;
      ++report.records;
      if (!Acknowledge(taken)) {
        Fail("the PC closed the line at " + name);
        break;
      }
      if (!HangUpAfter(taken)) break;
    }
    if (noise > 0) {
      report.Remark(std::to_string(noise) + " bytes between blocks were not STX");
    }
  }
};

void FinishDumpFile(sim::DumpWriter* writer, SimReport& report) {
  // Finish stands before the test of completed so that the file is closed after a failed job too;
  // such a job keeps its own reason.
  if (writer != nullptr && !writer->Finish() && report.completed) {
    report.completed = false;
    report.result = "cannot write the dump file";
  }
}

}  // namespace

void RunDownload(const SimOptions& options, sim::DumpWriter* writer, sim::Line& line,
                 SimReport& report) {
  Download{options, writer, nullptr, line, report, {}, {}}.Run(true);
  FinishDumpFile(writer, report);
  Linger(options, line, report);
}

void TakeRecords(const SimOptions& options, sim::DumpWriter* writer, std::vector<sim::Record>& kept,
                 sim::Line& line, SimReport& report) {
  Download{options, writer, &kept, line, report, {}, {}}.Run(false);
  FinishDumpFile(writer, report);
}
