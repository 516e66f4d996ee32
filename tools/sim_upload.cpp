// Job 996: the register sends its records.
#include <algorithm>
#include <string>

#include "sim_jobs.h"

namespace {

using sim::Line;

constexpr int kMostSends = 4;  // the PC gives up after its fourth NAK of a block
constexpr int kResend = -3;    // no answer taken: the block goes again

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

  // The first half of block `index` (0-based), when there is one; --stall-partial.
  bool SendHalfBlock(long index) {
    if (index >= static_cast<long>(records.size())) return false;
    const sim::Record& record = records[static_cast<std::size_t>(index)];
    line.Send(sim::DataBlock(sim::SequenceCharacter(index), record, sim::CheckDigits::Right)
                  .substr(0, sim::kBlockSize / 2));
    return true;
  }

  // How block `index` (0-based) goes on its first sends, as --bad-check and --lower-check
  // choose; lower case only where its digits hold a letter.
  sim::CheckDigits ChosenDigits(long index, const std::string& name) {
    if (options.badCheck.count(index + 1) != 0) {
      report.faults.push_back("wrong check digits on " + name + FirstSends());
      return sim::CheckDigits::Wrong;
    }
    if (options.lowerCheck.count(index + 1) == 0) return sim::CheckDigits::Right;
    if (!sim::CheckDigitsHaveLetter(sim::SequenceCharacter(index), records[index])) {
      report.faults.push_back("no letter in the check digits of " + name + ": sent as they are");
      return sim::CheckDigits::Right;
    }
    report.faults.push_back("lower-case check digits on " + name + FirstSends());
    return sim::CheckDigits::LowerCase;
  }

  std::string FirstSends() const {
    return options.badCheckSends == 1
               ? std::string(" (first send)")
               : " (first " + std::to_string(options.badCheckSends) + " sends)";
  }

  // The faults due once `done` blocks were acknowledged; false when the job ends here.
  bool Faults(long done) {
    const std::string after = " after " + Blocks(done);
    if (options.hangupAfter == done) {
      std::string fault = "line closed" + after;
      if (options.stallPartial && SendHalfBlock(done)) fault += ", half of the next block sent";
      report.faults.push_back(fault + " (--hangup-after)");
      line.PullPlug();
      return Fail("hung up" + after);
    }
    if (options.garbageAfter == done) return SendGarbage(options, after, line, report);
    if (options.stallAfter == done) {
      std::string fault = "stalled" + after;
      if (options.stallPartial && SendHalfBlock(done)) fault += ", half of the next block sent";
      report.faults.push_back(fault + " (--stall-after)");
      line.WaitForPcToLeave(sim::MsFromNow(options.answerTimeoutMs));
      return Fail("stalled" + after);
    }
    return true;
  }

  bool StallAfterNak(const std::string& name) {
    report.faults.push_back("no repeat of " + name + " after its NAK (--stall-after-nak)");
    line.WaitForPcToLeave(sim::MsFromNow(options.answerTimeoutMs));
    return Fail("stalled after a NAK for " + name);
  }

  // The answer to the send of `name` that just went, or kResend: the register sends the block
  // again without one, when --resend-after has passed or it did not hear an ACK. It reads one
  // answer for each send, so a late answer counts for the copy and a second one for the next
  // block. `deadline` is when the register gives up waiting.
  int AnswerTo(const std::string& name, long long deadline, bool& unheard) {
    for (;;) {
      const bool resends = options.resendAfterMs > 0;
      const long long until =
          resends ? std::min(deadline, sim::MsFromNow(options.resendAfterMs)) : deadline;
      const int answer = line.ReadByte(until);
      if (answer == Line::kTimeout && until < deadline) {
        report.faults.push_back(name + " sent again: no answer within " +
                                std::to_string(options.resendAfterMs) + " ms (--resend-after)");
        return kResend;
      }
      if (answer != sim::kAck || !unheard) return answer;
      unheard = false;
      report.faults.push_back("the first ACK of " + name + " not heard (--unheard-ack)");
      if (!resends) return kResend;
    }
  }

  // Sends block `index` until it is acknowledged; false when the job ends.
  bool Block(long index) {
    const std::string name = "block " + std::to_string(index + 1);
    const sim::CheckDigits chosen = ChosenDigits(index, name);
    if (options.strayEot.count(index + 1) != 0) {
      report.faults.push_back("EOT sent just before " + name + " (--stray-eot)");
      if (!line.Send(std::string(1, sim::kEot))) return Fail("the PC closed the line at " + name);
    }
    bool unheard = options.unheardAck.count(index + 1) != 0;
    long long deadline = 0;
    for (int sends = 1, refusals = 0;; ++sends) {
      const sim::CheckDigits digits =
          sends <= options.badCheckSends ? chosen : sim::CheckDigits::Right;
      const bool wrong = digits != sim::CheckDigits::Right;
      if (!line.Send(sim::DataBlock(sim::SequenceCharacter(index), records[index], digits))) {
        return Fail("the PC closed the line at " + name);
      }
      ++report.blocks;
      // A copy sent without an answer waits out what was left of the first wait.
      if (deadline == 0) deadline = sim::MsFromNow(options.replyTimeoutMs);
      const int answer = AnswerTo(name, deadline, unheard);
      if (answer == kResend) continue;
      deadline = 0;
      if (answer == Line::kClosed) return Fail("the PC closed the line at " + name);
      if (answer == Line::kTimeout) return Fail("no answer to " + name);
      if (answer == sim::kAck) {
        if (wrong) report.Remark("the PC acknowledged " + name + " with bad digits");
        return true;
      }
      if (answer == sim::kNak) {
        ++report.naks;
        if (options.stallAfterNak) return StallAfterNak(name);
      } else {
        report.Remark(name + " answered with " + Byte(answer));
      }
      if (!wrong) report.Remark("the PC refused the good " + name);
      if (++refusals == kMostSends) return Fail(name + " refused four times");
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
