#include "sim_trace_file.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "trace/wire_trace_format.h"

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

// A burst's time is refused beyond 100 days: no transfer lasts that long, even one whose
// question stood on the screen over a holiday, and the replay's waits, counted in nanoseconds
// from the machine's start, stay far inside their 64 bits (which end near 9.2e12 ms).
constexpr long kLatestBurstMs = 100L * 24 * 60 * 60 * 1000;
// The speeds that --baud takes: the replay paces the line at the trace's. A device may read
// back any speed up to the most, 0 among them.
constexpr long kSlowestBaud = 50;
constexpr long kFastestBaud = 4'000'000;

// Upper-case digits only: "1b" is refused where "1B" is taken.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The length of the name or code that text begins with ("<STX>", "<1Bh>") and its byte in
// byte; 0 when it begins with neither.
std::size_t NameAt(std::string_view text, char& byte) {
  if (text.empty() || text[0] != '<') return 0;
  for (const ControlName& control : kControlNames) {
    if (text.substr(1, control.name.size()) == control.name &&
        text.substr(control.name.size() + 1, 1) == ">") {
      byte = control.code;
      return control.name.size() + 2;
    }
  }
  if (text.size() < 5 || HexValue(text[1]) < 0 || HexValue(text[2]) < 0 || text[3] != 'h' ||
      text[4] != '>') {
    return 0;
  }
  byte = static_cast<char>(HexValue(text[1]) * 16 + HexValue(text[2]));
  return 5;
}

// A number of decimal digits only, at most `most`.
bool ParseNumber(std::string_view text, long most, long& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || value > (most - (c - '0')) / 10) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// "9600 7O1", the whole of text.
bool ParseLineSettings(std::string_view text, host::LineSettings& line) {
  const std::size_t blank = text.find(' ');
  long baud = 0;
  if (blank == std::string_view::npos || !ParseNumber(text.substr(0, blank), kFastestBaud, baud)) {
    return false;
  }
  const std::string_view frame = text.substr(blank + 1);
  const std::optional<host::Parity> parity =
      frame.size() == 3 ? host::ParityOfLetter(frame[1]) : std::nullopt;
  if (!parity || frame[0] < '5' || frame[0] > '8' || (frame[2] != '1' && frame[2] != '2')) {
    return false;
  }
  line = {.baud = baud,
          .dataBits = static_cast<std::uint8_t>(frame[0] - '0'),
          .parity = *parity,
          .stopBits = static_cast<std::uint8_t>(frame[2] - '0')};
  return true;
}

// "Kavella 1.10 upload 2026-12-25 10:31:02 COM1 /dev/ttyUSB0 line 9600 7O1 (read back 9600
// 8N1)". The line settings are read from the end and the other fields by their place from the
// start, so that nothing in the device's name (which the program writes without a blank, but
// an older trace may hold with them) can stand for a job or a line.
bool ParseHeading(std::string_view text, TracedTransfer& t) {
  t.heading = std::string(text);
  constexpr std::string_view kReadBack = " (read back ";
  constexpr std::string_view kLine = " line ";
  std::string_view rest = text;
  std::optional<std::string_view> readBack;
  if (rest.ends_with(')')) {
    const std::size_t at = rest.rfind(kReadBack);
    if (at == std::string_view::npos) return false;
    readBack = rest.substr(at + kReadBack.size(), rest.size() - at - kReadBack.size() - 1);
    rest = rest.substr(0, at);
  }
  const std::size_t line = rest.rfind(kLine);
  if (line == std::string_view::npos ||
      !ParseLineSettings(rest.substr(line + kLine.size()), t.line) || t.line.baud < kSlowestBaud) {
    return false;
  }
  t.readBack = t.line;
  if (readBack && !ParseLineSettings(*readBack, t.readBack)) return false;
  rest = rest.substr(0, line);
  // The program's name and version, the job, the date and time, the port; then the device.
  std::string_view words[6];
  for (std::string_view& word : words) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return false;
    word = rest.substr(0, blank);
    rest.remove_prefix(blank + 1);
  }
  t.program = DecodeTraceText(words[0]) + ' ' + DecodeTraceText(words[1]);
  const std::string job = DecodeTraceText(words[2]);
  t.job = job == "upload" ? 996 : job == "download" ? 998 : 0;
  t.dateAndTime = DecodeTraceText(words[3]) + ' ' + DecodeTraceText(words[4]);
  long port = 0;
  if (!StartsWith(words[5], "COM") || !ParseNumber(words[5].substr(3), 255, port)) return false;
  t.port = static_cast<int>(port);
  t.device = DecodeTraceText(rest);
  return t.job != 0;
}

// "message: TEXT" (or "message:", an empty one) as "message: " and the text it stands for; none
// for a line of another label.
std::optional<std::string> TextOf(std::string_view line, std::string_view label) {
  if (!StartsWith(line, label) || line.substr(label.size(), 1) != ":") return std::nullopt;
  const std::string_view text = line.substr(label.size() + 1);
  if (!text.empty() && text[0] != ' ') return std::nullopt;
  return std::string(label) + ": " + DecodeTraceText(text.substr(text.empty() ? 0 : 1));
}

enum class BurstRead { Read, Malformed, TooLate };

// "   302 ECR> 0296<ENQ>"
BurstRead ParseBurst(std::string_view text, TraceBurst& burst) {
  const std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return BurstRead::Malformed;
  const std::size_t digits = text.find_first_not_of("0123456789", at);
  if (digits == at || digits == std::string_view::npos) return BurstRead::Malformed;
  std::string_view rest = text.substr(digits);
  if (StartsWith(rest, " ECR> ")) {
    burst.fromRegister = true;
  } else if (StartsWith(rest, " PC>  ")) {
    burst.fromRegister = false;
  } else {
    return BurstRead::Malformed;
  }
  rest.remove_prefix(6);
  if (!DecodeWireBytes(rest, burst.bytes) || burst.bytes.empty()) return BurstRead::Malformed;
  if (!ParseNumber(text.substr(at, digits - at), kLatestBurstMs, burst.atMs)) {
    return BurstRead::TooLate;
  }
  return BurstRead::Read;
}

}  // namespace

bool DecodeWireBytes(std::string_view text, std::string& bytes) {
  bytes.clear();
  while (!text.empty()) {
    char byte = 0;
    if (const std::size_t length = NameAt(text, byte); length > 0) {
      bytes += byte;
      text.remove_prefix(length);
      continue;
    }
    if (static_cast<unsigned char>(text[0]) <= 0x20 || text[0] == 0x7F || text[0] == '<') {
      return false;
    }
    bytes += text[0];
    text.remove_prefix(1);
  }
  return true;
}

std::string DecodeTraceText(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  while (!text.empty()) {
    char byte = 0;
    const std::size_t length = NameAt(text, byte);
    decoded += length > 0 ? byte : text[0];
    text.remove_prefix(length > 0 ? length : 1);
  }
  return decoded;
}

bool ParseTrace(std::string_view text, std::vector<TracedTransfer>& transfers, std::string& error) {
  transfers.clear();
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (StartsWith(line, "== ")) {
      TracedTransfer transfer;
      if (!ParseHeading(line.substr(3), transfer)) {
        error = where + "a transfer's first line without its job, port or line settings";
        return false;
      }
      transfers.push_back(std::move(transfer));
      continue;
    }
    if (transfers.empty()) {
      error = where + "comes before the first transfer's first line (\"== ...\")";
      return false;
    }
    TracedTransfer& transfer = transfers.back();
    TraceBurst burst;
    std::optional<std::string> said = TextOf(line, "message");
    if (!said) said = TextOf(line, "question");
    if (said) {
      transfer.texts.push_back(std::move(*said));
      continue;
    }
    if (std::optional<std::string> note = TextOf(line, "note"); note) {
      transfer.notes.push_back(std::move(*note));
      continue;
    }
    if (StartsWith(line, "closed: ")) continue;
    switch (ParseBurst(line, burst)) {
      case BurstRead::Read:
        transfer.bursts.push_back(std::move(burst));
        continue;
      case BurstRead::TooLate:
        error = where + "a burst later than " + std::to_string(kLatestBurstMs) +
                " ms (100 days), longer than any transfer lasts";
        return false;
      case BurstRead::Malformed:
        error = where + "neither a burst (\"TIME ECR> BYTES\", \"TIME PC>  BYTES\") nor a message";
        return false;
    }
  }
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

std::string TraceLines(const TracedTransfer& transfer) {
  std::string lines = trace::HeadingLine({.program = transfer.program,
                                          .job = transfer.job == 996 ? "upload" : "download",
                                          .dateAndTime = transfer.dateAndTime,
                                          .port = static_cast<std::uint8_t>(transfer.port),
                                          .device = transfer.device,
                                          .wanted = transfer.line,
                                          .readBack = transfer.readBack}) +
                      '\n';
  for (const TraceBurst& burst : transfer.bursts) {
    lines += trace::BurstLine(burst.fromRegister ? trace::WireDirection::FromRegister
                                                 : trace::WireDirection::ToRegister,
                              static_cast<std::uint64_t>(burst.atMs), burst.bytes) +
             '\n';
  }
  // "message: TEXT", "question: ...? Yes", "note: TEXT": the label, and the text after ": ".
  for (const std::vector<std::string>* texts : {&transfer.texts, &transfer.notes}) {
    for (const std::string_view text : *texts) {
      const std::size_t colon = text.find(':');
      lines += trace::TextLine(text.substr(0, colon), text.substr(colon + 2)) + '\n';
    }
  }
  return lines;
}

}  // namespace sim
