/*
 * Turns the text of a wire trace into a list of transfers. ReadTraceFile loads the whole file and
 * hands it to ParseTrace, which goes line by line: a heading starts a transfer, and the lines
 * after it belong to the newest one, so their order matters. The helpers only answer false on a
 * malformed piece; ParseTrace words the error with the line number and ReadTraceFile puts the path
 * before it.
 */
#include "sim_trace_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

struct ControlName {
  std::string_view name;
  char code;
};

constexpr ControlName kControlNames[] = {
    {"STX", '\x02'}, {"EOT", '\x04'}, {"ENQ", '\x05'},
    {"ACK", '\x06'}, {"CR", '\x0D'},  {"NAK", '\x15'},
};

// Upper-case digits only: "1b" is refused where "1B" is taken.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// "9600 7O1" after " line " in a heading.
bool ParseLine(std::string_view text, TracedTransfer& t) {
  const std::size_t blank = text.find(' ');
  // Three characters must follow the blank, or the frame indexing below would run past the end:
  // "9600 7O1" has its blank at 4 and needs a size of 8.
  if (blank == std::string_view::npos || text.size() < blank + 4) return false;
  const std::string baud(text.substr(0, blank));
  char* end = nullptr;
  t.baud = std::strtol(baud.c_str(), &end, 10);
  const std::string_view frame = text.substr(blank + 1, 3);
  t.dataBits = frame[0] - '0';
  t.parity = frame[1];
  t.stopBits = frame[2] - '0';
  // The fields are filled before they are checked. A character that is no digit gives a value
  // outside these ranges, and `end` stops short of the terminator on a rate such as "96x0". After
  // false, t is partly written and ParseTrace drops it.
  return *end == '\0' && t.baud > 0 && t.dataBits >= 5 && t.dataBits <= 8 &&
         std::string_view("NOEMS").find(t.parity) != std::string_view::npos &&
         (t.stopBits == 1 || t.stopBits == 2);
}

bool ParseHeading(std::string_view text, TracedTransfer& t) {
  t.heading = std::string(text);
  // The added blanks let the job's word match at either end of the heading too, but only as a
  // whole word.
  const std::string padded = " " + t.heading + " ";
  if (padded.find(" upload ") != std::string::npos) t.job = 996;
  if (padded.find(" download ") != std::string::npos) t.job = 998;
  // The last " line " counts, so the same word earlier in the heading does no harm; 6 is its
  // length with both blanks.
  const std::size_t line = t.heading.rfind(" line ");
  return t.job != 0 && line != std::string::npos &&
         ParseLine(std::string_view(t.heading).substr(line + 6), t);
}

// "   302 ECR> 0296<ENQ>"
bool ParseBurst(std::string_view text, TraceBurst& burst) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  const std::size_t digits = text.find_first_not_of("0123456789", at);
  if (digits == at || digits == std::string_view::npos) return false;
  burst.atMs = std::strtol(std::string(text.substr(at, digits - at)).c_str(), nullptr, 10);
  std::string_view rest = text.substr(digits);
  if (StartsWith(rest, " ECR> ")) {
    burst.fromRegister = true;
  } else if (StartsWith(rest, " PC>  ")) {
    burst.fromRegister = false;
  } else {
    return false;
  }
  // Both markers are six characters long, the PC's having a second blank, so one cut serves
  // either.
  rest.remove_prefix(6);
  return DecodeWireBytes(rest, burst.bytes) && !burst.bytes.empty();
}

}  // namespace

bool DecodeWireBytes(std::string_view text, std::string& bytes) {
  bytes.clear();
  while (!text.empty()) {
    if (text[0] != '<') {
      // Blanks and control characters must be written in angle brackets, so even a trailing blank
      // makes the burst malformed. Without the cast, bytes from 0x80 up would be negative where
      // char is signed, and be refused.
      if (static_cast<unsigned char>(text[0]) <= 0x20 || text[0] == 0x7F) return false;
      bytes += text[0];
      text.remove_prefix(1);
      continue;
    }
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) return false;
    const std::string_view name = text.substr(1, close - 1);
    text.remove_prefix(close + 1);
    bool known = false;
    for (const ControlName& control : kControlNames) {
      if (control.name == name) {
        bytes += control.code;
        known = true;
      }
    }
    if (known) continue;
    if (name.size() != 3 || name[2] != 'h' || HexValue(name[0]) < 0 || HexValue(name[1]) < 0) {
      return false;
    }
    // "<1Bh>" gives 1 * 16 + 11 = 27.
    bytes += static_cast<char>(HexValue(name[0]) * 16 + HexValue(name[1]));
  }
  return true;
}

bool ParseTrace(std::string_view text, std::vector<TracedTransfer>& transfers, std::string& error) {
  transfers.clear();
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    // The file is read in binary, so a CR before the line feed is still there and would fail the
    // burst's decoding.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (StartsWith(line, "== ")) {
      TracedTransfer transfer;
      if (!ParseHeading(line.substr(3), transfer)) {
        error = where + "a transfer's first line without its job or line settings";
        return false;
      }
      transfers.push_back(std::move(transfer));
      continue;
    }
    if (transfers.empty()) {
      error = where + "comes before the first transfer's first line (\"== ...\")";
      return false;
    }
    // Taken afresh for each line, since push_back may move the transfers and leave an older
    // reference dangling.
    TracedTransfer& transfer = transfers.back();
    TraceBurst burst;
    if (StartsWith(line, "message: ") || StartsWith(line, "question: ")) {
      transfer.texts.emplace_back(line);
    } else if (StartsWith(line, "note: ")) {
      transfer.notes.emplace_back(line);
    } else if (StartsWith(line, "closed: ")) {
      continue;
    } else if (ParseBurst(line, burst)) {
      transfer.bursts.push_back(std::move(burst));
    } else {
      error = where + "neither a burst (\"TIME ECR> BYTES\", \"TIME PC>  BYTES\") nor a message";
      return false;
    }
  }
  // Success therefore means at least one transfer, which LoadReplay relies on when it picks the
  // last one by count - 1.
  if (transfers.empty()) {
    error = "no transfer in it";
    return false;
  }
  return true;
}

bool ReadTraceFile(const std::string& path, std::vector<TracedTransfer>& transfers,
                   std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the trace " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (!ParseTrace(text.str(), transfers, error)) {
    error = path + ", " + error;
    return false;
  }
  return true;
}

}  // namespace sim
