#include "screen/windows.h"

#include <algorithm>
#include <vector>

#include "host/allocation.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/screen_state.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "text/text.h"

const std::array<std::array<char, 8>, 8> FrameSets = {{
    {'\xC9', '\xCD', '\xBB', '\xBA', '\xBA', '\xC8', '\xCD', '\xBC'},
    {'\xDA', '\xC4', '\xBF', '\xB3', '\xB3', '\xC0', '\xC4', '\xD9'},
    {'\xD5', '\xCD', '\xB8', '\xB3', '\xB3', '\xD4', '\xCD', '\xBE'},
    {'\xD6', '\xC4', '\xB7', '\xBA', '\xBA', '\xD3', '\xC4', '\xBD'},
    {'\xDC', '\xDC', '\xDC', '\xDB', '\xDB', '\xDF', '\xDF', '\xDF'},
    {'\xDA', '\xC4', '\xB7', '\xB3', '\xBA', '\xD4', '\xCD', '\xBC'},
    {'\xDB', '\xDF', '\xDB', '\xDB', '\xDB', '\xDB', '\xDC', '\xDB'},
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
}};

namespace {

constexpr int kWindowSystemError = 230;
constexpr std::uint8_t kShadowAttr = 0x07;
constexpr int kExplodeStepMs = 30;

enum FramePart { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };

std::vector<WindowEntry>& windowStack = TheScreenState().windowStack;

struct Frame {
  int left, top, right, bottom;
  bool operator==(const Frame&) const = default;
};

// One step of the explosion: three columns out on each side (or to the edge), one row.
Frame Grow(const Frame& from, const Frame& to) {
  Frame grown = from;
  if (grown.left > to.left) grown.left = std::max(grown.left - 3, to.left);
  if (grown.top > to.top) --grown.top;
  if (grown.right < to.right) grown.right = std::min(grown.right + 3, to.right);
  if (grown.bottom < to.bottom) ++grown.bottom;
  return grown;
}

// Keys typed during the animation are lost.
void HoldExplodeStep() {
  host::ShowScreen();
  for (int ms = 0; ms < kExplodeStepMs; ++ms) {
    if (KeyWaiting()) ReadKeyCode();
    host::TheClock().DelayMs(1);
  }
}

}  // namespace

void DrawFrame(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
               std::uint8_t frameSet, std::uint8_t frameAttr, std::uint8_t fillAttr, bool shadow) {
  const auto& set = FrameSets[static_cast<std::uint8_t>(frameSet - 1) % 8];
  const auto edge = static_cast<std::uint8_t>(std::max(right - left - 1, 0));
  WriteAt(set[kTopLeft] + Replicate(set[kTop], edge) + set[kTopRight], left, top, frameAttr);
  for (int row = top + 1; row < bottom; ++row) {
    PutCell(set[kLeft], left, static_cast<std::uint16_t>(row), frameAttr);
    PutCell(set[kRight], right, static_cast<std::uint16_t>(row), frameAttr);
  }
  WriteAt(set[kBottomLeft] + Replicate(set[kBottom], edge) + set[kBottomRight], left, bottom,
          frameAttr);
  if (shadow) {
    FillAttr(left + 2, bottom + 1, edge + 2, kShadowAttr);
    for (int row = top + 1; row <= bottom; ++row) {
      FillAttr(right + 1, static_cast<std::uint16_t>(row), 2, kShadowAttr);
    }
  }
  ClearBlock(left + 1, top + 1, right - 1, bottom - 1, fillAttr);
}

void ExplodeFrame(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                  std::uint8_t frameSet, std::uint8_t frameAttr, std::uint8_t fillAttr,
                  bool shadow) {
  const Frame full = {left, top, right, bottom};
  const int centreLeft = left + (right - left + 1) / 2;
  const int centreTop = top + (bottom - top + 1) / 2;
  Frame frame = {centreLeft, centreTop, centreLeft + 1, centreTop + 1};
  for (;;) {
    DrawFrame(static_cast<std::uint8_t>(frame.left), static_cast<std::uint8_t>(frame.top),
              static_cast<std::uint8_t>(frame.right), static_cast<std::uint8_t>(frame.bottom),
              frameSet, frameAttr, fillAttr, shadow);
    HoldExplodeStep();
    if (frame == full) return;
    const Frame grown = Grow(frame, full);
    // A frame narrower than the centre pair never reaches its own size: it is drawn whole.
    frame = grown == frame ? full : grown;
  }
}

void OpenWindow(bool explode, std::uint8_t left, std::uint8_t top, std::uint8_t right,
                std::uint8_t bottom, std::uint8_t fillAttr, std::uint8_t frameSet,
                std::uint8_t frameAttr) {
  const auto col = static_cast<std::uint8_t>(left - 1);
  const auto row = static_cast<std::uint8_t>(top - 1);
  if (!host::Grew([&] { windowStack.push_back({col, row}); })) {
    host::FatalStop(kWindowSystemError);
  }
  SaveRect(col, row, right + 3, bottom + 2);
  SoundWindowOpen();
  const auto frameRight = static_cast<std::uint8_t>(right + 1);
  const auto frameBottom = static_cast<std::uint8_t>(bottom + 1);
  (explode ? ExplodeFrame : DrawFrame)(col, row, frameRight, frameBottom, frameSet, frameAttr,
                                       fillAttr, true);
}

void CloseWindow() {
  if (windowStack.empty()) return;
  SoundWindowClose();
  RestoreRect(windowStack.back().col, windowStack.back().row);
  windowStack.pop_back();
}

std::size_t WindowStackSize() { return windowStack.size(); }

void DiscardWindows() { windowStack.clear(); }
