#include "screen/message_box.h"

#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "trace/wire_trace.h"

namespace {

constexpr int kBoxFrameSet = 7;
constexpr int kBoxTop = 10;
constexpr int kBoxBottom = 14;
constexpr std::uint16_t kMessageTimeoutMs = 30000;

// The box for a line of length characters: at least minimumWidth wide, otherwise the line
// and 8 more, always even. The interior is width + 1 columns from the returned left column.
struct BoxGeometry {
  int width;
  int left;
};

BoxGeometry Geometry(int length, int shortLength, int minimumWidth) {
  int width = length < shortLength ? minimumWidth : length + 8;
  if (width % 2 == 1) ++width;
  return {width, (80 - width) / 2};
}

// The column of the box's window from which text stands centred in it.
int CentredColumn(const BoxGeometry& box, const std::string& text) {
  return 1 + (box.width - static_cast<int>(text.size()) + 1) / 2;
}

// Opens the box with the line centred on its second row, the rule on its fourth and the
// prompt on its last (screen rows 11, 13 and 14). The program's messages and questions fit in
// a screen line, so the box's columns lie on the screen.
void OpenBox(const BoxGeometry& box, const std::string& line, const std::string& prompt) {
  ParkCursor();
  const WindowInterior window = OpenWindow({box.left, kBoxTop, box.left + box.width, kBoxBottom},
                                           {.fillAttr = Scheme.MessageWindow,
                                            .frameSet = kBoxFrameSet,
                                            .frameAttr = Scheme.MessageWindow});
  WriteAt(Replicate('\xC4', static_cast<std::uint8_t>(box.width + 1)), window.Column(1),
          window.Row(4), Scheme.MessageWindow);
  WriteAt(line, window.Column(CentredColumn(box, line)), window.Row(2), Scheme.MessageText);
  WriteAt(prompt, window.Column(CentredColumn(box, prompt)), window.Row(5), Scheme.MessageWindow);
}

}  // namespace

// While a transfer is traced, what the user is told and answers goes into its trace too.
void MessageBox(const std::string& text) {
  trace::TraceMessage(text);
  OpenBox(Geometry(static_cast<int>(text.size()), 25, 33), text, "Press any key to continue");
  WaitKeyTimeout(kMessageTimeoutMs);
  CloseWindow();
}

bool AskYesNo(const std::string& question) {
  const std::string line = Short(question + "?");
  OpenBox(Geometry(static_cast<int>(line.size()), 31, 39), line, "Press <Y> for Yes or <N> for No");
  std::string answer;
  do {
    answer = UpperCase(std::string(1, static_cast<char>(WaitKey())));
  } while (answer != "Y" && answer != "N");
  CloseWindow();
  trace::TraceQuestion(question, answer == "Y");
  return answer == "Y";
}
