// Job 996: the register sends its records.
#include <algorithm>
#include <map>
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
  std::map<long, sim::CheckDigits> chosen = {};  // each block's digits on its first sends

  bool Fail(const std::string& why) {
    report.result = why;
    return false;
  }

  static std::string Byte(int value) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (value == sim::kNak) return "NAK";
    return std::string("byte ") + kDigits[value >> 4] + kDigits[value & 15] + "h";
  }

  static std::string Name(long index) { return "block " + std::to_string(index + 1); }

  // The blocks the register sends, by their index (from 0): all but --skip-block's.
  std::vector<long> SentBlocks() const {
    std::vector<long> sent;
    for (long i = 0; i < static_cast<long>(records.size()); ++i) {
      if (options.skipBlocks.count(i + 1) == 0) sent.push_back(i);
    }
    return sent;
  }

  // The payload of block `index`: its record, cut short or filled up to --record-size.
  std::string Payload(long index) const {
    std::string payload(sim::Bytes(records[static_cast<std::size_t>(index)]));
    payload.resize(static_cast<std::size_t>(options.recordSize), '\0');
    return payload;
  }

  // The sequence character of block `index`: its place in the link's numbering, which
  // skipped blocks keep, or --fixed-sequence's.
  char Sequence(long index) const {
    return options.fixedSequence.bytes.empty() ? sim::SequenceCharacter(index)
                                               : options.fixedSequence.bytes[0];
  }

  // How block `index` goes on its first sends, as --bad-check and --lower-check choose (once
  // for each block); lower case only where its digits hold a letter.
  sim::CheckDigits ChosenDigits(long index) {
    const auto known = chosen.find(index);
    if (known != chosen.end()) return known->second;
    const std::string name = Name(index);
    sim::CheckDigits digits = sim::CheckDigits::Right;
    if (options.badCheck.count(index + 1) != 0) {
      report.faults.push_back("wrong check digits on " + name + FirstSends());
      digits = sim::CheckDigits::Wrong;
    } else if (options.lowerCheck.count(index + 1) == 0) {
    } else if (!sim::CheckDigitsHaveLetter(Sequence(index), Payload(index))) {
      report.faults.push_back("no letter in the check digits of " + name + ": sent as they are");
    } else {
      report.faults.push_back("lower-case check digits on " + name + FirstSends());
      digits = sim::CheckDigits::LowerCase;
    }
    chosen[index] = digits;
    return digits;
  }

  std::string FirstSends() const {
    return options.badCheckSends == 1
               ? std::string(" (first send)")
               : " (first " + std::to_string(options.badCheckSends) + " sends)";
  }

  // Whether the digits of block `index` are wrong on its `sends`th send.
  bool WrongOn(long index, int sends) {
    return sends <= options.badCheckSends && ChosenDigits(index) != sim::CheckDigits::Right;
  }

  // Block `index` as it goes on its `sends`th send (from 1).
  std::string BlockBytes(long index, int sends) {
    const sim::CheckDigits digits =
        sends <= options.badCheckSends ? ChosenDigits(index) : sim::CheckDigits::Right;
    std::string block = sim::DataBlock(Sequence(index), Payload(index), digits);
    if (!options.startCode.bytes.empty()) block[0] = options.startCode.bytes[0];
    return block;
  }

  // EOT, and whatever --after-eot sends behind it.
  std::string EndBytes() const { return std::string(1, sim::kEot) + options.afterEot.bytes; }

  // What the options do to the job, once, before it begins; `header` when it sends the header
  // block itself.
  void NoteFaults(bool header) {
    const auto note = [&](bool given, const std::string& fault) {
      if (given) report.faults.push_back(fault);
    };
    // The auto job has set the cable up for the whole session.
    if (header) SetUpCable(options, line, report);
    note(header && !options.beforeHeader.bytes.empty(),
         "bytes " + options.beforeHeader.given + " before the header block (--before-header)");
    note(header && options.firstBlockEarly,
         "block 1 sent right behind the header block, before its answer (--first-block-early)");
    note(options.noAckWait, "blocks sent without waiting for their answers (--no-ack-wait)");
    note(options.eotEarly, "EOT sent right behind the last block, before its answer (--eot-early)");
    note(!options.afterEot.bytes.empty(),
         "bytes " + options.afterEot.given + " right behind the EOT (--after-eot)");
    note(!options.fixedSequence.bytes.empty(), "sequence character \"" +
                                                   options.fixedSequence.given +
                                                   "\" on every block " + "(--fixed-sequence)");
    note(!options.startCode.bytes.empty(),
         "start code \"" + options.startCode.given + "\" in place of STX (--start-code)");
    note(options.recordSize != static_cast<long>(sim::kRecordSize),
         std::to_string(options.recordSize) + "-byte records in the blocks (--record-size)");
    for (long block : options.skipBlocks) {
      note(block <= static_cast<long>(records.size()),
           Name(block - 1) + " not sent (--skip-block)");
    }
  }

  // Sends the header block, after --before-header's bytes when `waking`, and block 1 behind
  // it with --first-block-early.
  bool SendHeader(bool waking, bool early, const std::vector<long>& sent) {
    std::string bytes =
        (waking ? options.beforeHeader.bytes : "") + sim::HeaderBlock(options.badHeader);
    if (early) {
      bytes += BlockBytes(sent.front(), 1);
      ++report.blocks;
    }
    return line.Send(bytes);
  }

  // Waits for the PC, sends the header block and takes its answer; again from the start when
  // the PC lets go of the line before answering. With --first-block-early the first block
  // goes behind it, its answer still to come.
  bool Header(const std::vector<long>& sent) {
    const long long deadline = sim::MsFromNow(options.answerTimeoutMs);
    const bool early = options.firstBlockEarly && !sent.empty();
    if (options.badHeader) report.faults.push_back("header block \"0297\" ENQ (--bad-header)");
    for (;;) {
      if (!line.WaitForPc(deadline)) return Fail("the PC did not open the line");
      if (!line.HeldFor(options.startDelayMs)) continue;
      line.Discard();
      if (options.mute) {
        report.faults.push_back("no header block sent (--mute)");
        line.WaitForPcToLeave(deadline);
        return Fail("muted: no header block sent");
      }
      if (!SendHeader(true, early, sent)) continue;
      int answer = HeaderAnswer(deadline, early, sent);
      if (answer == Line::kClosed) continue;
      if (answer == sim::kAck && options.unheardAck.count(0) != 0) answer = HeaderAgain(sent);
      if (answer == Line::kClosed) return Fail("the PC closed the line at the header block");
      if (answer == Line::kTimeout) return Fail("no answer to the header block");
      if (answer != sim::kAck) return Fail("the header block was answered with " + Byte(answer));
      return true;
    }
  }

  // The answer to the header block; with --resend-after the header block goes again each time
  // none has come within it.
  int HeaderAnswer(long long deadline, bool early, const std::vector<long>& sent) {
    for (;;) {
      const long long until = options.resendAfterMs > 0
                                  ? std::min(deadline, sim::MsFromNow(options.resendAfterMs))
                                  : deadline;
      const int answer = line.ReadByte(until);
      if (answer != Line::kTimeout || until >= deadline) return answer;
      report.faults.push_back("header block sent again: no answer within " +
                              std::to_string(options.resendAfterMs) + " ms (--resend-after)");
      if (!SendHeader(false, early, sent)) return Line::kClosed;
    }
  }

  // --unheard-ack 0: the register missed the header block's ACK; after --resend-after (at once
  // without it) it sends the header block again. Gives the answer to that.
  int HeaderAgain(const std::vector<long>& sent) {
    std::string fault = "the first ACK of the header block not heard, the header block sent again";
    if (options.resendAfterMs > 0) {
      fault += " after " + std::to_string(options.resendAfterMs) + " ms";
      const long long until = sim::MsFromNow(options.resendAfterMs);
      for (int b; (b = line.ReadByte(until)) != Line::kTimeout;) {
        if (b == Line::kClosed) return b;
        report.Remark("the PC sent " + Byte(b) + " while the register waited to send again");
      }
    }
    report.faults.push_back(fault + " (--unheard-ack)");
    if (!SendHeader(false, options.firstBlockEarly && !sent.empty(), sent)) return Line::kClosed;
    return line.ReadByte(sim::MsFromNow(options.replyTimeoutMs));
  }

  // The first half of block `index` (0-based), when there is one; --stall-partial.
  bool SendHalfBlock(long index) {
    if (index >= static_cast<long>(records.size())) return false;
    line.Send(BlockBytes(index, kMostSends + 1).substr(0, sim::kBlockSize / 2));
    return true;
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

  // --stray-eot: a lone EOT ahead of block `index`, the block at once or after
  // --stray-eot-pause. False when the PC let go of the line meanwhile.
  bool StrayEot(long index) {
    if (options.strayEot.count(index + 1) == 0) return true;
    const std::string name = Name(index);
    if (options.strayEotPauseMs == 0) {
      report.faults.push_back("EOT sent just before " + name + " (--stray-eot)");
    } else {
      report.faults.push_back("EOT sent " + std::to_string(options.strayEotPauseMs) +
                              " ms before " + name + " (--stray-eot, --stray-eot-pause)");
    }
    if (!line.Send(std::string(1, sim::kEot))) return Fail("the PC closed the line at " + name);
    if (options.strayEotPauseMs > 0 && !line.HeldFor(options.strayEotPauseMs)) {
      return Fail("the PC closed the line at " + name);
    }
    return true;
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

  // Sends block `index` until it is acknowledged; false when the job ends. `sentEarly`: its
  // first send went behind the header block; `last`: --eot-early sends EOT behind it.
  bool Block(long index, bool sentEarly, bool last) {
    const std::string name = Name(index);
    if (!sentEarly && !StrayEot(index)) return false;
    bool unheard = options.unheardAck.count(index + 1) != 0;
    long long deadline = 0;
    for (int sends = 1, refusals = 0;; ++sends) {
      const bool wrong = WrongOn(index, sends);
      if (sends > 1 || !sentEarly) {
        std::string bytes = BlockBytes(index, sends);
        if (last && options.eotEarly) bytes += EndBytes();
        if (!line.Send(bytes)) return Fail("the PC closed the line at " + name);
        ++report.blocks;
      }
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

  // --no-ack-wait: every block goes at once, the PC's answers are taken as they come (one for
  // each block, in turn), and the register waits for those still due only after its EOT.
  void Stream(const std::vector<long>& sent, bool firstSent) {
    std::vector<long> streamed;  // the blocks in the order they went
    if (firstSent) streamed.push_back(sent.front());
    std::size_t answered = 0;
    const auto take = [&](long long until) {
      while (answered < streamed.size()) {
        const int answer = line.ReadByte(until);
        if (answer == Line::kTimeout || answer == Line::kClosed) return answer;
        const std::string name = Name(streamed[answered++]);
        if (answer == sim::kAck) {
          ++report.records;
        } else if (answer == sim::kNak) {
          ++report.naks;
          report.Remark(name + " answered with NAK, not sent again");
        } else {
          report.Remark(name + " answered with " + Byte(answer));
        }
      }
      return 0;
    };
    for (std::size_t k = streamed.size(); k < sent.size(); ++k) {
      const long index = sent[k];
      if ((index > 0 && !Faults(index)) || !StrayEot(index)) return;
      if (!line.Send(BlockBytes(index, 1), true)) {
        Fail("the PC closed the line at " + Name(index));
        return;
      }
      ++report.blocks;
      streamed.push_back(index);
      take(sim::NowNs());
    }
    if (!line.Send(EndBytes())) {
      Fail("the PC closed the line before EOT");
      return;
    }
    report.completed = true;
    report.result = "completed";
    if (take(sim::MsFromNow(options.replyTimeoutMs)) == Line::kTimeout) {
      report.Remark(Blocks(static_cast<long>(streamed.size() - answered)) + " never answered");
    }
  }

  // The job; `header` false when the header block was already answered.
  void Run(bool header) {
    NoteFaults(header);
    const std::vector<long> sent = SentBlocks();
    if (header && !Header(sent)) return;
    const bool firstSent = header && options.firstBlockEarly && !sent.empty();
    if (!Faults(0)) return;
    if (options.noAckWait) {
      Stream(sent, firstSent);
      return;
    }
    for (std::size_t k = 0; k < sent.size(); ++k) {
      if (!Block(sent[k], k == 0 && firstSent, k + 1 == sent.size())) return;
      ++report.records;
      if (!Faults(sent[k] + 1)) return;
    }
    if ((!options.eotEarly || sent.empty()) && !line.Send(EndBytes())) {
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
