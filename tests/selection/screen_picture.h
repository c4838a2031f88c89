// Pictures of the selection screens: the screen a stage starts from, with the cells the test
// expects the stage to draw put on it by hand, compared cell for cell with the shared helpers.
#pragma once

#include <string>
#include <string_view>

#include "support/screen_picture.h"

class Picture {
 public:
  explicit Picture(const Grid& base) : G(base) {}
  // Codes from a screen position rightwards.
  void Put(int column, int row, std::string_view codes, Colours c) { picture::Put(G, column, row, codes, c); }
  // A rectangle of blanks, as a cleared window leaves it.
  void Clear(int left, int top, int right, int bottom, Colours c) {
    for (int row = top; row <= bottom; ++row) Put(left, row, std::string(right - left + 1, ' '), c);
  }
  Grid G;
};

using picture::SameScreen;
