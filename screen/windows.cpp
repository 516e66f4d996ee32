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

// These values index a row of FrameSets, so their order must match its columns.
enum FramePart { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };

std::vector<WindowEntry>& windowStack = TheScreenState().windowStack;

// One step of the explosion: three columns out on each side (or to the edge), one row.
Rect Grow(const Rect& from, const Rect& to) {
  Rect grown = from;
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
    // ReadKeyCode waits when there is no key, hence the test before it.
    if (KeyWaiting()) ReadKeyCode();
    host::TheClock().DelayMs(1);
  }
}

}  // namespace

void DrawFrame(const Rect& frame, const FrameStyle& style) {
  const auto& set = FrameSets[static_cast<std::size_t>(((style.frameSet - 1) % 8 + 8) % 8)];
  const auto [left, top, right, bottom] = frame;
  const auto edge = static_cast<std::uint8_t>(std::max(right - left - 1, 0));
  const std::uint8_t frameAttr = style.frameAttr;
  WriteAt(set[kTopLeft] + Replicate(set[kTop], edge) + set[kTopRight], left, top, frameAttr);
  for (int row = top + 1; row < bottom; ++row) {
    PutCell(set[kLeft], left, row, frameAttr);
    PutCell(set[kRight], right, row, frameAttr);
  }
  WriteAt(set[kBottomLeft] + Replicate(set[kBottom], edge) + set[kBottomRight], left, bottom,
          frameAttr);
  if (style.shadow) {
    FillAttr(left + 2, bottom + 1, edge + 2, kShadowAttr);
    for (int row = top + 1; row <= bottom; ++row) FillAttr(right + 1, row, 2, kShadowAttr);
  }
  ClearBlock({left + 1, top + 1, right - 1, bottom - 1}, style.fillAttr);
}

void ExplodeFrame(const Rect& full, const FrameStyle& style) {
  const int centreLeft = full.left + (full.right - full.left + 1) / 2;
  const int centreTop = full.top + (full.bottom - full.top + 1) / 2;
  // Starts from two by two cells. For columns 10-30 and rows 5-9 that is columns 20-21, rows 7-8;
  // the left side then needs four steps (17, 14, 11, 10), so five frames are drawn.
  Rect frame = {centreLeft, centreTop, centreLeft + 1, centreTop + 1};
  for (;;) {
    DrawFrame(frame, style);
    HoldExplodeStep();
    if (frame == full) return;
    const Rect grown = Grow(frame, full);
    // A frame narrower than the centre pair never reaches its own size: it is drawn whole.
    frame = grown == frame ? full : grown;
  }
}

WindowInterior OpenWindow(const Rect& interior, const WindowStyle& style) {
  const Rect frame = {interior.left - 1, interior.top - 1, interior.right + 1, interior.bottom + 1};
  if (!host::Grew([&] { windowStack.push_back({frame.left, frame.top}); })) {
    host::FatalStop(kWindowSystemError);
  }
  SaveRect({frame.left, frame.top, interior.right + 3, interior.bottom + 2});
  SoundWindowOpen();
  const FrameStyle look = {.frameSet = style.frameSet,
                           .frameAttr = style.frameAttr,
                           .fillAttr = style.fillAttr,
                           .shadow = true};
  (style.explode ? ExplodeFrame : DrawFrame)(frame, look);
  return {interior};
}

void CloseWindow() {
  if (windowStack.empty()) return;
  SoundWindowClose();
  RestoreRect(windowStack.back().col, windowStack.back().row);
  windowStack.pop_back();
}

std::size_t WindowStackSize() { return windowStack.size(); }

// Leaves the saved rectangles alone; ResetScreenState drops those through DiscardSavedScreens.
void DiscardWindows() { windowStack.clear(); }
