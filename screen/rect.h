// A rectangle of screen cells given by its corners, 1-based and both inclusive: (left, top) is
// its top-left cell, (right, bottom) its bottom-right one.
#pragma once

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};
