// Reading a wire trace of any bytes, and reading back the lines the program's trace writer
// makes of any names, texts and bytes. Findings: a sanitizer's report; a trace the reader takes
// that, written back with the program's formatting (TraceLines), does not read back as the same
// transfers or is written otherwise the second time; a line the program writes (first line,
// burst, message, question, note) that does not read back to its fields, bytes and text; and
// a written line that holds a control byte or ends in a blank.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "tools/sim_trace_file.h"
#include "trace/wire_trace_format.h"

namespace {

using sim::TracedTransfer;

bool SameBursts(const std::vector<sim::TraceBurst>& a, const std::vector<sim::TraceBurst>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].atMs != b[i].atMs || a[i].fromRegister != b[i].fromRegister ||
        a[i].bytes != b[i].bytes) {
      return false;
    }
  }
  return true;
}

// Everything but the first line as it was written, which the writer does not copy.
bool SameTransfer(const TracedTransfer& a, const TracedTransfer& b) {
  return a.program == b.program && a.job == b.job && a.dateAndTime == b.dateAndTime &&
         a.port == b.port && a.device == b.device && a.line == b.line && a.readBack == b.readBack &&
         SameBursts(a.bursts, b.bursts) && a.texts == b.texts && a.notes == b.notes;
}

// Every line of the text whole: no byte below the blank, no DEL, no blank at its end.
void CheckLinesWhole(std::string_view text) {
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(text[i]);
    if (text[i] == '\n') {
      if (i > lineStart && text[i - 1] == ' ') fuzz::Fail("a written line ends in a blank");
      lineStart = i + 1;
    } else if (code < 0x20 || code == 0x7F) {
      fuzz::Fail("a written line holds a control byte");
    }
  }
}

std::vector<TracedTransfer> Read(std::string_view text, const char* what) {
  std::vector<TracedTransfer> transfers;
  std::string error;
  if (!sim::ParseTrace(text, transfers, error)) {
    fuzz::PrintBytes("written", text);
    std::fprintf(stderr, "refused: %s\n", error.c_str());
    fuzz::Fail(what);
  }
  return transfers;
}

// What the reader takes, written back, reads back the same and is written the same again.
void CheckTakenTraceWritesBack(std::string_view input) {
  std::vector<TracedTransfer> taken;
  std::string error;
  if (!sim::ParseTrace(input, taken, error)) return;
  std::string written;
  for (const TracedTransfer& transfer : taken) written += sim::TraceLines(transfer);
  CheckLinesWhole(written);
  const std::vector<TracedTransfer> again =
      Read(written, "a taken trace, written back, is refused");
  if (again.size() != taken.size()) fuzz::Fail("a taken trace reads back as other transfers");
  std::string rewritten;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (!SameTransfer(taken[i], again[i])) {
      fuzz::PrintBytes("written", written);
      fuzz::Fail("a taken transfer, written back, reads back otherwise");
    }
    rewritten += sim::TraceLines(again[i]);
  }
  if (rewritten != written) fuzz::Fail("a transfer read back is written otherwise");
}

host::LineSettings AnyLine(FuzzedDataProvider& input, long slowest) {
  return {
      .baud = input.ConsumeIntegralInRange<long>(slowest, 4'000'000),
      .dataBits = input.ConsumeIntegralInRange<std::uint8_t>(5, 8),
      .parity = input.PickValueInArray({host::Parity::None, host::Parity::Odd, host::Parity::Even,
                                        host::Parity::Mark, host::Parity::Space}),
      .stopBits = input.ConsumeIntegralInRange<std::uint8_t>(1, 2)};
}

// Lines as the program writes them, of names, texts and bytes the input gives, read back.
void CheckWrittenLinesReadBack(FuzzedDataProvider& input) {
  const std::string program =
      input.ConsumeRandomLengthString(24) + ' ' + input.ConsumeRandomLengthString(24);
  const std::string dateAndTime =
      input.ConsumeRandomLengthString(24) + ' ' + input.ConsumeRandomLengthString(24);
  const bool upload = input.ConsumeBool();
  const auto port = input.ConsumeIntegral<std::uint8_t>();
  const host::LineSettings wanted = AnyLine(input, 50);
  const host::LineSettings readBack = input.ConsumeBool() ? AnyLine(input, 0) : wanted;
  const std::string device = input.ConsumeRandomLengthString(256);
  sim::TraceBurst burst{
      .atMs = input.ConsumeIntegralInRange<long>(0, 100L * 24 * 60 * 60 * 1000),
      .fromRegister = input.ConsumeBool(),
      .bytes = input.ConsumeRandomLengthString(2048),
  };
  if (burst.bytes.empty()) burst.bytes = "\x06";
  const std::string message = input.ConsumeRandomLengthString(256);
  const std::string question = input.ConsumeRandomLengthString(256);
  const bool yes = input.ConsumeBool();
  const std::string note = input.ConsumeRandomLengthString();

  const std::string text = trace::HeadingLine({.program = program,
                                               .job = upload ? "upload" : "download",
                                               .dateAndTime = dateAndTime,
                                               .port = port,
                                               .device = device,
                                               .wanted = wanted,
                                               .readBack = readBack}) +
                           '\n' +
                           trace::BurstLine(burst.fromRegister ? trace::WireDirection::FromRegister
                                                               : trace::WireDirection::ToRegister,
                                            static_cast<std::uint64_t>(burst.atMs), burst.bytes) +
                           '\n' + trace::MessageLine(message) + '\n' +
                           trace::QuestionLine(question, yes) + '\n' + trace::NoteLine(note) + '\n';
  CheckLinesWhole(text);
  const std::vector<TracedTransfer> read = Read(text, "the program's lines are refused");
  TracedTransfer expected;
  expected.program = program;
  expected.job = upload ? 996 : 998;
  expected.dateAndTime = dateAndTime;
  expected.port = port;
  expected.device = device;
  expected.line = wanted;
  expected.readBack = readBack;
  expected.bursts = {burst};
  expected.texts = {"message: " + message, "question: " + question + (yes ? "? Yes" : "? No")};
  expected.notes = {"note: " + note};
  if (read.size() != 1 || !SameTransfer(read[0], expected)) {
    fuzz::PrintBytes("written", text);
    fuzz::Fail("the program's lines read back otherwise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckTakenTraceWritesBack(bytes);
  FuzzedDataProvider input(data, size);
  CheckWrittenLinesReadBack(input);
  return 0;
}
