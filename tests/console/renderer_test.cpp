// The renderer's bytes, played on a small strict terminal model (tests/support/terminal_model.h)
// and compared with the grid.
#include "console/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codepage/cp437.h"
#include "console/scripted_backend.h"
#include "support/terminal_model.h"

namespace {

::testing::AssertionResult ShowsGrid(const TerminalModel& t, const Grid& g, int cursorColumn, int cursorRow,
                                     bool clearedAround = false) {
  const std::string differs = ModelDiffers(t, g, cursorColumn, cursorRow, clearedAround);
  if (differs.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differs << "\n" << DumpScreen(g);
}

Grid Filled(Cell c) {
  Grid g;
  g.Cells.fill(c);
  return g;
}

int CountSgr(std::string_view bytes) {
  int count = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 2)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string_view::npos && bytes[end] == 'm') ++count;
  }
  return count;
}

TEST(RendererTest, UnchangedGridSendsNothing) {
  const Grid g = Filled(Cell{'a', 7, 1, false});
  ShownState shown;
  EXPECT_FALSE(RenderUpdate(shown, g, 5, 5).empty());
  EXPECT_EQ(RenderUpdate(shown, g, 5, 5), "");
  // Blanks differing only in colours nobody can see are no change either.
  Grid blanks = Filled(Cell{' ', 7, 1, false});
  RenderUpdate(shown, blanks, 5, 5);
  blanks.At(3, 3) = Cell{0, 12, 1, true};
  EXPECT_EQ(RenderUpdate(shown, blanks, 5, 5), "");
}

TEST(RendererTest, OneChangedCellIsOneMoveAndItsGlyph) {
  Grid g = Filled(Cell{'a', 7, 0, false});
  ShownState shown;
  RenderUpdate(shown, g, 1, 1);
  g.At(40, 12).Char = 'b';
  EXPECT_EQ(RenderUpdate(shown, g, 1, 1), "\x1b[12;40Hb\x1b[H");
  g.At(41, 12).Char = 201;  // the next cell: no move, and the cursor only steps back one
  EXPECT_EQ(RenderUpdate(shown, g, 41, 12), "\x1b[12;41H\xe2\x95\x94\b");
}

TEST(RendererTest, ControlCodesInCellsNeverReachTheTerminal) {
  Grid g;
  for (int i = 0; i < ScreenColumns * ScreenRows; ++i) {
    const int code = i % 33 == 32 ? 127 : i % 33;
    g.Cells[i] = Cell{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(i % 16),
                      static_cast<std::uint8_t>(i % 8), false};
  }
  ShownState shown;
  const std::string bytes = RenderUpdate(shown, g, 80, 25);
  for (unsigned char b : bytes) {
    // Below 0x20 only the introducer of a sequence and the cursor motions, which the model checks.
    EXPECT_TRUE(b >= 0x20 || b == 0x1B || b == '\r' || b == '\n' || b == '\b') << "byte " << int(b);
  }
  TerminalModel t(80, 25);
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 80, 25));
  EXPECT_EQ(t.At(17, 1).Char, U'\u25BA');  // code 16 is a triangle, not a control
}

TEST(RendererTest, ColoursAreSentOnlyWhenTheyChange) {
  Grid g = Filled(Cell{' ', 7, 0, false});
  ShownState shown;
  TerminalModel t(80, 25);
  t.Play(RenderUpdate(shown, g, 1, 1));
  for (int column = 1; column <= 79; ++column) g.At(column, 10) = Cell{'x', 15, 1, false};
  std::string bytes = RenderUpdate(shown, g, 1, 1);
  EXPECT_EQ(CountSgr(bytes), 1) << bytes;
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 1, 1));

  // Blink on for a run, off again after it, without a reset.
  for (int column = 10; column <= 19; ++column) g.At(column, 10).Blink = true;
  bytes = RenderUpdate(shown, g, 1, 1);
  EXPECT_EQ(bytes.find("\x1b[0"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[5m"), std::string::npos) << bytes;
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 1, 1));
  for (int column = 10; column <= 19; ++column) g.At(column, 10).Blink = false;
  bytes = RenderUpdate(shown, g, 1, 1);
  EXPECT_NE(bytes.find("\x1b[25m"), std::string::npos) << bytes;
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 1, 1));
}

TEST(RendererTest, LastCellIsWrittenWithoutScrolling) {
  Grid g = Filled(Cell{'.', 7, 0, false});
  ShownState shown;
  TerminalModel t(80, 25);
  t.Play(RenderUpdate(shown, g, 1, 1));
  g.At(80, 25) = Cell{'z', 14, 4, false};
  g.At(80, 24) = Cell{'y', 14, 4, false};
  const std::string bytes = RenderUpdate(shown, g, 1, 1);
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 1, 1));
  EXPECT_TRUE(t.AutowrapOn) << "autowrap left off";
}

// Taller, wider or both: the cells beyond the grid are blanked in the terminal's own colours.
TEST(RendererTest, FirstDrawOnALargerTerminalClearsTheRest) {
  for (const TerminalSize size : {TerminalSize{100, 30}, TerminalSize{80, 30}, TerminalSize{100, 25}}) {
    TerminalModel t(size.Columns, size.Rows);
    for (int row = 1; row <= size.Rows; row += 4) t.Play("\x1b[" + std::to_string(row) + ";60Hjunk left");
    Grid g = Filled(Cell{'k', 2, 1, false});
    ShownState shown;
    t.Play(RenderUpdate(shown, g, 10, 10, size));
    EXPECT_TRUE(ShowsGrid(t, g, 10, 10, true)) << size.Columns << " x " << size.Rows;
  }
}

// Console::ScrollRegion on a bare grid.
void ScrollBand(Grid& g, int left, int top, int right, int bottom, bool up) {
  for (int i = 0; i < bottom - top; ++i) {
    const int row = up ? top + i : bottom - i;
    for (int column = left; column <= right; ++column) g.At(column, row) = g.At(column, up ? row + 1 : row - 1);
  }
  for (int column = left; column <= right; ++column) g.At(column, up ? bottom : top).Char = ' ';
}

// A list panel on a framed screen, as the browser draws it: rows 9 to 19, columns 17 to 56.
Grid ListScreen() {
  Grid g = Filled(Cell{' ', 15, 1, false});
  for (int row = 1; row <= ScreenRows; ++row) g.At(1, row).Char = g.At(80, row).Char = 186;
  for (int row = 9; row <= 19; ++row) {
    for (int column = 17; column <= 56; ++column) g.At(column, row) = Cell{' ', 15, 0, false};
    for (int column = 57; column <= 59; ++column)
      g.At(column, row) = Cell{' ', 0, static_cast<std::uint8_t>(row >= 11 ? 3 : 1), false};
  }
  return g;
}

void WriteListRow(Grid& g, int row, int entry, bool bar) {
  char text[40];
  std::snprintf(text, sizeof text, " %c    %08X.%03d      %6d   ", entry % 3 == 0 ? 16 : ' ', entry * 2654435761U,
                entry % 1000, entry * 37);
  for (int i = bar ? 1 : 0; text[i] != '\0' && i < 36; ++i) {
    g.At(17 + i, row) = Cell{static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(bar ? 0 : 15),
                             static_cast<std::uint8_t>(bar ? 7 : 0), false};
  }
}

// At the list's edge a key moves the band by a line; the terminal moves it, on every kind of
// terminal and size, and the few cells outside the band that moved with it are put right.
TEST(RendererTest, BandMovedByALineIsMovedByTheTerminal) {
  for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{100, 30}, TerminalSize{80, 26}}) {
    for (const TerminalQuirks quirks : {TerminalQuirks{}, TerminalQuirks{false, false, false}}) {
      TerminalModel t(size.Columns, size.Rows, quirks);
      ShownState shown;
      Grid g = ListScreen();
      for (int row = 9; row <= 19; ++row) WriteListRow(g, row, row, row == 19);
      t.Play(RenderUpdate(shown, g, 53, 19, size));
      const auto step = [&](bool down, int entry) {
        const int edge = down ? 19 : 9;
        WriteListRow(g, edge, entry + (down ? -1 : 1), false);
        ScrollBand(g, 18, 9, 56, 19, down);
        WriteListRow(g, edge, entry, true);
        const std::string bytes = RenderUpdate(shown, g, 53, edge, size);
        t.Play(bytes);
        return bytes;
      };
      for (int entry = 20; entry <= 25; ++entry) {
        const std::string bytes = step(true, entry);
        ASSERT_TRUE(ShowsGrid(t, g, 53, 19, size.Columns > 80)) << "down to " << entry << " on " << size.Columns;
        EXPECT_NE(bytes.find("\x1b[L"), std::string::npos) << "repainted instead";
      }
      for (int entry = 13; entry >= 10; --entry) {
        step(false, entry);
        ASSERT_TRUE(ShowsGrid(t, g, 53, 9, size.Columns > 80)) << "up to " << entry << " on " << size.Columns;
      }
    }
  }
}

// A change that a moved line would not make cheaper is painted in place.
TEST(RendererTest, RowsThatDidNotMoveAreNotMoved) {
  Grid g = ListScreen();
  for (int row = 9; row <= 19; ++row) WriteListRow(g, row, row, row == 12);
  ShownState shown;
  TerminalModel t(80, 25);
  t.Play(RenderUpdate(shown, g, 53, 12, {}));
  WriteListRow(g, 12, 12, false);
  WriteListRow(g, 13, 13, true);
  const std::string bytes = RenderUpdate(shown, g, 53, 13, {});
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 53, 13));
  EXPECT_EQ(bytes.find("\x1b[L"), std::string::npos) << bytes;
}

// Random screens and random changes, bands moved now and then, on terminals of every kind: after
// every update the terminal shows exactly the grid.
TEST(RendererTest, RandomUpdatesKeepTheTerminalEqualToTheGrid) {
  std::mt19937 random(2024);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{81, 26}, TerminalSize{132, 43}}) {
    for (const TerminalQuirks quirks : {TerminalQuirks{}, TerminalQuirks{false, false, false}}) {
      TerminalModel t(size.Columns, size.Rows, quirks);
      ShownState shown;
      Grid g;
      for (int round = 0; round < 300; ++round) {
        const bool moved = pick(0, 4) == 0;
        if (moved) {
          const int top = pick(1, ScreenRows - 1), left = pick(1, 40);
          ScrollBand(g, left, top, pick(left, ScreenColumns), pick(top + 1, ScreenRows), pick(0, 1) == 0);
        }
        const int changes = pick(0, 3) == 0 ? 0 : pick(1, 40);
        for (int k = 0; k < changes; ++k) {
          // Few colours, so that runs share attributes and the cheap paths are taken.
          const Cell c{static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 255)
                                                 : pick(0, 1)    ? ' '
                                                                 : 'a' + pick(0, 3)),
                       static_cast<std::uint8_t>(pick(0, 1) ? 15 : pick(0, 15)), static_cast<std::uint8_t>(pick(0, 2)),
                       pick(0, 5) == 0};
          const int row = pick(1, ScreenRows), from = pick(1, ScreenColumns), length = pick(1, 12);
          for (int column = from; column <= std::min(ScreenColumns, from + length - 1); ++column) {
            g.At(column, row) = c;
          }
        }
        if (round == 150) shown = ShownState{};  // as after a resize: drawn whole again
        const int column = pick(1, ScreenColumns), row = pick(1, ScreenRows);
        const std::string bytes = RenderUpdate(shown, g, column, row, size);
        t.Play(bytes);
        ASSERT_TRUE(ShowsGrid(t, g, column, row, size.Columns > 80 || size.Rows > 25))
            << "round " << round << " on " << size.Columns << " x " << size.Rows;
        if (changes == 0 && !moved && round != 0 && round != 150) {
          // Only the cursor may have moved.
          EXPECT_LE(bytes.size(), 9u) << "round " << round;
        }
      }
    }
  }
}

TEST(RendererTest, SizeNoticeFitsOnOneLine) {
  for (const TerminalSize size : {TerminalSize{70, 20}, TerminalSize{20, 5}}) {
    ShownState shown;
    RenderUpdate(shown, Grid{}, 1, 1);
    const std::string bytes = RenderSizeNotice(shown, size);
    EXPECT_FALSE(shown.Cells.has_value());
    const std::string text = bytes.substr(bytes.rfind('J') + 1);
    EXPECT_LT(static_cast<int>(text.size()), size.Columns) << text;
    if (size.Columns == 70) {
      EXPECT_NE(text.find("80 x 25 (now 70 x 20)"), std::string::npos) << text;
    }
  }
}

}  // namespace
