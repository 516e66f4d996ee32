// One session of the auto job: the PC has opened the line; the register offers an upload and
// runs the job the PC's answer asks for.
#include "sim_auto_session.h"

#include "sim_jobs.h"

namespace {

using sim::Line;

struct Session {
  const SimOptions& options;
  const std::vector<sim::Record>& records;
  Line& line;
  AutoSession& session;
  std::string tail;  // the last bytes from the PC, to find its header block in
  sim::DumpWriter writer;

  SimReport& report() { return session.report; }

  int NoJob(const std::string& why) {
    session.why = why;
    return 0;
  }

  // Takes a byte from the PC while no job runs; true when it ended the PC's header block, which
  // has then been answered (job 998, begun when the report has no result yet).
  bool HeaderCame(int b) {
    tail.push_back(static_cast<char>(b));
    if (tail.size() > 5) tail.erase(0, tail.size() - 5);
    if (b != sim::kEnq) return false;
    const bool good = tail == sim::HeaderBlock();
    tail.clear();
    if (!good) {
      report().Remark("a wrong header block came and was answered with NAK");
      line.Send(std::string(1, sim::kNak));
      return false;
    }
    if (options.mute) {
      report().faults.push_back("header block not answered (--mute)");
      return true;
    }
    if (options.hangupAtHeader) {
      report().faults.push_back("line closed at the header block, unanswered (--hangup-at-header)");
      report().result = "hung up at the header block";
      line.PullPlug();
      return true;
    }
    std::string error;
    char answer = sim::kAck;
    if (options.badHeader) {
      report().faults.push_back("header block answered with NAK (--bad-header)");
      report().result = "header block refused";
      answer = sim::kNak;
    } else if (!options.out.empty() && !writer.Create(options.out, error)) {
      report().result = error + ", header block answered with NAK";
      answer = sim::kNak;
    }
    if (answer == sim::kNak) ++report().naks;
    if (!line.Send(std::string(1, answer)) && report().result.empty()) {
      report().result = "the PC closed the line after its header block";
    }
    return true;
  }

  // Waits for the PC to settle its line, offers the upload and takes the answer: the job asked
  // for (996 or 998), or 0.
  int Listen() {
    const long long settled = sim::MsFromNow(options.startDelayMs);
    for (;;) {
      const int b = line.ReadByte(settled);
      if (b == Line::kTimeout) break;
      if (b == Line::kClosed) return NoJob("the PC closed the line");
      if (HeaderCame(b)) return Downloaded();
    }
    bool offered = false;
    if (options.mute) {
      report().faults.push_back("no header block sent (--mute)");
    } else {
      if (options.badHeader) report().faults.push_back("header block \"0297\" ENQ (--bad-header)");
      if (!options.beforeHeader.bytes.empty()) {
        report().faults.push_back("bytes " + options.beforeHeader.given +
                                  " before the header block (--before-header)");
      }
      offered = line.Send(options.beforeHeader.bytes + sim::HeaderBlock(options.badHeader));
    }
    const long long deadline = sim::MsFromNow(options.answerTimeoutMs);
    for (;;) {
      const int b = line.ReadByte(deadline);
      if (b == Line::kClosed) return NoJob("the PC closed the line");
      if (b == Line::kTimeout) return NoJob("no answer and no header block came");
      if (offered && b == sim::kAck) return 996;
      if (offered && b == sim::kNak) {
        report().Remark("the PC answered the header block with NAK");
        offered = false;
        continue;
      }
      if (HeaderCame(b)) return Downloaded();
    }
  }

  int Downloaded() { return options.mute ? NoJob("muted: header block not answered") : 998; }

  int Run() {
    SetUpCable(options, line, report());
    const int job = Listen();
    if (job == 996) SendRecords(options, records, line, report());
    if (job == 998 && report().result.empty()) {
      TakeRecords(options, options.out.empty() ? nullptr : &writer, session.kept, line, report());
    }
    return job;
  }
};

}  // namespace

void RunAutoSession(const SimOptions& options, const std::vector<sim::Record>& records,
                    sim::Line& line, AutoSession& session) {
  session.job = Session{options, records, line, session, {}, {}}.Run();
}
