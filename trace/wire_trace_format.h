// How the wire trace writes what passed a port: bytes as text that reads back exactly (control
// bytes by name, any other byte outside printable ASCII as its hex code), and the bytes of one
// direction gathered into bursts, one line each, timed from the port's opening.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/serial_device.h"

namespace trace {

enum class WireDirection : std::uint8_t { FromRegister, ToRegister };

// "<STX>", "<EOT>", "<ENQ>", "<ACK>", "<NAK>", "<CR>" for the control bytes; "<1Bh>" for any
// other byte that is not printable ASCII, for the blank and for "<" itself; the rest as it is.
std::string EncodeWireBytes(std::string_view bytes);
// A text of the trace (a message, a name) that reads back exactly and keeps its line whole: the
// bytes below the blank and DEL by name or code as in EncodeWireBytes, a "<" that would read as
// the start of such a name as "<3Ch>", and a blank at the end as "<20h>"; everything else, the
// blanks between words and the bytes of UTF-8 included, as it is, so that ordinary text reads as
// it was shown.
std::string EncodeTraceText(std::string_view text);
// As EncodeTraceText, and every blank as "<20h>": one field of a line that blanks divide.
std::string EncodeTraceWord(std::string_view word);
// "9600 7O1": speed, data bits, parity letter, stop bits.
std::string LineSettingsText(const host::LineSettings& line);

// What the first line of a transfer says.
struct HeadingFields {
  std::string_view program;      // its name and version, a blank between: "Kavella 1.10"
  std::string_view job;          // "upload" or "download"
  std::string_view dateAndTime;  // "2026-12-25 10:31:02"
  std::uint8_t port = 1;
  std::string_view device;
  host::LineSettings wanted;
  host::LineSettings readBack;
};

// "== Kavella 1.10 upload 2026-12-25 10:31:02 COM1 /dev/ttyUSB0 line 9600 7O1", with
// " (read back 9600 8N1)" when the device took other settings. Every field is one word: the
// program's name and version and the date and time are two each, the device's blanks and the
// others' are written as codes, so that a reader finds each field by its place.
std::string HeadingLine(const HeadingFields& heading);
// "LABEL: TEXT", the text as EncodeTraceText writes it; "LABEL:" for an empty one, so that no
// line ends in a blank.
std::string TextLine(std::string_view label, std::string_view text);
// "message: TEXT", "question: TEXT? Yes" (or "? No"), "note: TEXT".
std::string MessageLine(std::string_view text);
std::string QuestionLine(std::string_view question, bool yes);
std::string NoteLine(std::string_view text);

// Gathers the chunks of bytes that the port hands over into bursts: the bytes of one
// direction without a gap of more than a few character times. Received bytes were on the line
// for their character times before they were seen, so a burst starts when its first byte
// came onto the line as far as that tells, never before the line was free.
class TraceBursts {
 public:
  explicit TraceBursts(const host::LineSettings& line);
  // Bytes seen at atUs microseconds after the port opened; the line of the burst that they
  // end, if they start another.
  std::optional<std::string> Add(WireDirection direction, std::uint64_t atUs,
                                 std::string_view bytes);
  // The burst in progress once no byte has come for longer than the gap, as nowUs tells.
  std::optional<std::string> Idle(std::uint64_t nowUs);
  // The burst in progress, whatever the time.
  std::optional<std::string> Close();
  // When a burst in progress counts as ended without further bytes; nullopt when none is.
  std::optional<std::uint64_t> EndsAtUs() const;

 private:
  std::uint64_t LineUs(std::size_t bytes) const;

  std::uint64_t characterUs_;
  std::uint64_t gapUs_;
  bool open_ = false;
  WireDirection direction_ = WireDirection::FromRegister;
  std::uint64_t startUs_ = 0;
  std::uint64_t endUs_ = 0;  // when the burst's last byte left the line
  std::string bytes_;
};

// One burst as a line: "   1234 ECR> 0296<ENQ>" (received) or "   1240 PC>  <ACK>" (sent).
std::string BurstLine(WireDirection direction, std::uint64_t startMs, std::string_view bytes);

}  // namespace trace
