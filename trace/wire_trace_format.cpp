#include "trace/wire_trace_format.h"

#include <algorithm>
#include <cstdio>

namespace trace {
namespace {

struct ControlName {
  std::uint8_t code;
  const char* name;
};

constexpr ControlName kControlNames[] = {
    {0x02, "<STX>"}, {0x04, "<EOT>"}, {0x05, "<ENQ>"},
    {0x06, "<ACK>"}, {0x0D, "<CR>"},  {0x15, "<NAK>"},
};

// The bytes of a burst are seldom a block's 141; anything beyond a few blocks in one go (a
// flood of garbage) goes on in further lines, so that no line grows without end.
constexpr std::size_t kMostBytesPerLine = 1024;
// A gap of more than this many character times ends a burst, and never one shorter than what
// the bytes may be held back on their way in (a USB adapter's 16 ms latency timer, a wait's
// first look after its rest), which makes a gap that the line did not have.
constexpr std::uint64_t kGapCharacters = 5;
constexpr std::uint64_t kShortestGapUs = 30000;

// A control byte by its name, any other byte by its hex code.
void AppendName(std::string& text, std::uint8_t code) {
  const auto named = std::find_if(std::begin(kControlNames), std::end(kControlNames),
                                  [code](const ControlName& n) { return n.code == code; });
  if (named != std::end(kControlNames)) {
    text += named->name;
    return;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02Xh>", code);
  text += hex;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// True when the text begins with what a reader takes for one byte: a control's name or a hex
// code.
bool BeginsWithName(std::string_view text) {
  for (const ControlName& control : kControlNames) {
    if (text.starts_with(control.name)) return true;
  }
  return text.size() >= 5 && text[0] == '<' && IsHexDigit(text[1]) && IsHexDigit(text[2]) &&
         text[3] == 'h' && text[4] == '>';
}

std::string EncodeText(std::string_view text, bool everyBlank) {
  std::string encoded;
  encoded.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto code = static_cast<std::uint8_t>(c);
    const bool control = code < 0x20 || code == 0x7F;
    const bool blank = c == ' ' && (everyBlank || i + 1 == text.size());
    // The "<" of a name that the text holds is the only one that needs its code: any other
    // reads as itself.
    if (control || blank || (c == '<' && BeginsWithName(text.substr(i)))) {
      AppendName(encoded, code);
    } else {
      encoded += c;
    }
  }
  return encoded;
}

// Two words, the blank between them kept: the first up to the text's first blank.
std::string TwoWords(std::string_view text) {
  const std::size_t blank = std::min(text.find(' '), text.size());
  return EncodeTraceWord(text.substr(0, blank)) + ' ' +
         EncodeTraceWord(text.substr(std::min(blank + 1, text.size())));
}

}  // namespace

std::string EncodeWireBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + 16);
  for (const char c : bytes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code > 0x20 && code < 0x7F && c != '<') {
      text += c;
    } else {
      AppendName(text, code);
    }
  }
  return text;
}

std::string EncodeTraceText(std::string_view text) { return EncodeText(text, false); }

std::string EncodeTraceWord(std::string_view word) { return EncodeText(word, true); }

std::string LineSettingsText(const host::LineSettings& line) {
  return std::to_string(line.baud) + ' ' + std::to_string(line.dataBits) +
         host::ParityLetter(line.parity) + std::to_string(line.stopBits);
}

std::string HeadingLine(const HeadingFields& heading) {
  std::string line = "== " + TwoWords(heading.program) + ' ' + EncodeTraceWord(heading.job) + ' ' +
                     TwoWords(heading.dateAndTime) + " COM" + std::to_string(heading.port) + ' ' +
                     EncodeTraceWord(heading.device) + " line " + LineSettingsText(heading.wanted);
  const std::string readBack = LineSettingsText(heading.readBack);
  if (readBack != LineSettingsText(heading.wanted)) line += " (read back " + readBack + ")";
  return line;
}

std::string TextLine(std::string_view label, std::string_view text) {
  std::string line = std::string(label) + ':';
  if (!text.empty()) line += ' ' + EncodeTraceText(text);
  return line;
}

std::string MessageLine(std::string_view text) { return TextLine("message", text); }

std::string QuestionLine(std::string_view question, bool yes) {
  return TextLine("question", std::string(question) + (yes ? "? Yes" : "? No"));
}

std::string NoteLine(std::string_view text) { return TextLine("note", text); }

std::string BurstLine(WireDirection direction, std::uint64_t startMs, std::string_view bytes) {
  char time[32];
  std::snprintf(time, sizeof time, "%7llu ", static_cast<unsigned long long>(startMs));
  return time + std::string(direction == WireDirection::FromRegister ? "ECR> " : "PC>  ") +
         EncodeWireBytes(bytes);
}

TraceBursts::TraceBursts(const host::LineSettings& line)
    : characterUs_(static_cast<std::uint64_t>(host::CharacterBits(line) * 1000000 /
                                              std::max(line.baud, 1L))),
      gapUs_(std::max(kShortestGapUs, kGapCharacters * characterUs_)) {}

std::uint64_t TraceBursts::LineUs(std::size_t bytes) const { return bytes * characterUs_; }

std::optional<std::string> TraceBursts::Add(WireDirection direction, std::uint64_t atUs,
                                            std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  // Sent bytes go onto the line as they are handed over; received ones were on it before.
  const std::uint64_t lineUs = LineUs(bytes.size());
  std::uint64_t startUs = atUs;
  if (direction == WireDirection::FromRegister) startUs = atUs > lineUs ? atUs - lineUs : 0;
  std::optional<std::string> ended;
  const bool goesOn = open_ && direction == direction_ && startUs <= endUs_ + gapUs_ &&
                      bytes_.size() + bytes.size() <= kMostBytesPerLine;
  if (open_ && !goesOn) {
    ended = Close();
  }
  // Not before the line was free, as far as the sent bytes' time on it tells, and never after
  // the bytes were seen (a peer that answers before a long block could have gone out).
  startUs = std::min(std::max(startUs, endUs_), atUs);
  if (!open_) {
    open_ = true;
    direction_ = direction;
    startUs_ = startUs;
  }
  bytes_ += bytes;
  endUs_ = direction == WireDirection::ToRegister ? startUs + lineUs : std::max(atUs, startUs);
  return ended;
}

std::optional<std::string> TraceBursts::Idle(std::uint64_t nowUs) {
  const std::optional<std::uint64_t> ends = EndsAtUs();
  if (!ends || nowUs < *ends) return std::nullopt;
  return Close();
}

std::optional<std::string> TraceBursts::Close() {
  if (!open_) return std::nullopt;
  open_ = false;
  std::string line = BurstLine(direction_, startUs_ / 1000, bytes_);
  bytes_.clear();
  return line;
}

std::optional<std::uint64_t> TraceBursts::EndsAtUs() const {
  if (!open_) return std::nullopt;
  return endUs_ + gapUs_;
}

}  // namespace trace
