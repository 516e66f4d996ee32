#include "app/fatal_error_report.h"

#include <string>

#include "host/run_time.h"
#include "host/seams.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace {

struct FatalMessage {
  int code;
  const char* text;
};

constexpr FatalMessage kFatalMessages[] = {
    {4, "Too many open files"},
    {6, "DOS file handle invalid"},
    {200, "Division by zero"},
    {202, "Internal stack overflow"},
    {203, "Internal heap overflow"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {207, "Invalid floating point operation"},
    {230, "Window"},
    {231, "Menu"},
    {232, "Pick list"},
    {233, "Cursor"},
    {234, "Attribute"},
    {235, "Screen"},
    {236, "Screen field"},
    {237, "Screen mode"},
    {238, "Control cluster"},
};

constexpr int kReportTop = 19;

}  // namespace

void FatalErrorReport() {
  host::Termination& termination = host::TheTermination();
  if (!termination.errorAddress) return;

  // Leaving full-screen mode stands for setting the text mode, which cleared the screen; the
  // block is drawn on a blank 80-column area and printed on the normal screen so that it
  // stays after the program has ended.
  host::TheTerminal().Leave();
  host::Video().cells.fill(host::Cell{' ', 0x07});
  DrawFrame({4, kReportTop, 76, 25}, {.frameSet = 5, .frameAttr = 0x0F, .fillAttr = 0x07});
  WriteAt(FatalErrorAddressLine(*termination.errorAddress), 10, 21, 0x0F);
  WriteAt(FatalErrorMessage(termination.exitCode), 10, 23, 0x0F);
  const auto& cells = host::Video().cells;
  host::TheTerminal().PrintOnNormalScreen(&cells[(kReportTop - 1) * host::kColumns],
                                          (25 - kReportTop + 1) * host::kColumns);
  termination.errorAddress.reset();
}

std::string FatalErrorMessage(int code) {
  for (const FatalMessage& message : kFatalMessages) {
    if (message.code != code) continue;
    std::string text = message.text;
    if (code >= 230 && code <= 238) text += " system - stack memory allocation error";
    return text;
  }
  return "Undefined error code - [ " + std::to_string(code) + " ]";
}

std::string FatalErrorAddressLine(std::uintptr_t codeOffset) {
  // The byte of the offset that begins at bit `shift`, as two digits.
  const auto digits = [codeOffset](int shift) {
    return HexByte(static_cast<std::uint8_t>(codeOffset >> shift));
  };
  return "Internal process exception at address [ " + digits(24) + digits(16) + " : " + digits(8) +
         digits(0) + " ]";
}
