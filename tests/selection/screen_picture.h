// Pictures of whole screens: the screen a stage starts from, with the cells the test expects the
// stage to draw put on it by hand, compared cell for cell (characters and colours).
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "console/scripted_backend.h"
#include "support/screen_test.h"

class Picture {
 public:
  explicit Picture(const Grid& base) : G(base) {}
  // Codes from a screen position rightwards.
  void Put(int column, int row, std::string_view codes, Colours c) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      G.At(column + static_cast<int>(i), row) =
          Cell{static_cast<std::uint8_t>(codes[i]), static_cast<std::uint8_t>(c.Fg), static_cast<std::uint8_t>(c.Bg),
               c.Blink};
    }
  }
  // A rectangle of blanks, as a cleared window leaves it.
  void Clear(int left, int top, int right, int bottom, Colours c) {
    for (int row = top; row <= bottom; ++row) Put(left, row, std::string(right - left + 1, ' '), c);
  }
  Grid G;
};

inline ::testing::AssertionResult SameScreen(const Grid& got, const Grid& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got:\n" << DumpScreen(got) << "expected:\n" << DumpScreen(expected);
}
