// The console operations and primitives on the grid.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "console/primitives.h"
#include "support/screen_test.h"

namespace {

using ConsoleTest = ScreenTest;

// SetColors takes the background first, while Colours lists the foreground first. Backgrounds keep
// three bits: 11 shows as 3, 14 as 6, 129 as 1. Foreground 143 is 128 + 15 and shows as 15 with
// blinking on.
TEST_F(ConsoleTest, SetColorsKeepsLowBitsOfBackgroundAndBlinksAboveFifteen) {
  struct Case {
    int Bg, Fg;
    Colours Shown;
  };
  for (const Case& c : {Case{11, 0, {0, 3}}, Case{129, 15, {15, 1}}, Case{1, 143, {15, 1, true}}, Case{1, 15, {15, 1}},
                        Case{14, 0, {0, 6}}, Case{15, 1, {1, 7}}}) {
    SetColors(P.Screen, c.Bg, c.Fg);
    P.Screen.MoveCursor(1, 1);
    P.Screen.WriteText("x");
    EXPECT_TRUE(HasColours(1, 1, 1, c.Shown)) << "SetColors(" << c.Bg << ", " << c.Fg << ")";
  }
}

// After 79 characters the cursor waits in column 80 and nothing has moved. The next one fills the
// last cell, and since the window has a single row, the scroll that follows wipes the whole text.
// A one-row bar must therefore stay at 79 characters or fewer to remain visible.
TEST_F(ConsoleTest, OneRowWindowScrollsOnlyAtTheEightiethCharacter) {
  P.Screen.SetWindow(1, 1, 80, 1);
  P.Screen.WriteText(std::string(79, 'a'));
  EXPECT_EQ(P.Screen.CursorColumn(), 80);
  EXPECT_TRUE(HasText(1, 1, std::string(79, 'a') + " "));
  P.Screen.WriteText("b");
  EXPECT_TRUE(HasText(1, 1, std::string(80, ' ')));
  EXPECT_EQ(P.Screen.CursorColumn(), 1);
}

// Cursor positions count from the window's corner: column 10, row 3 is screen cell (20, 7), from
// 11 + 10 - 1 and 5 + 3 - 1. Writing there scrolls at once, so the z is found one row higher and
// the cursor is back in column 1 of the last row.
TEST_F(ConsoleTest, LastCellOfWindowScrollsItUp) {
  P.Screen.SetWindow(11, 5, 20, 7);
  P.Screen.MoveCursor(10, 3);
  P.Screen.WriteText("z");
  EXPECT_TRUE(HasText(20, 6, "z"));
  EXPECT_TRUE(HasText(11, 7, std::string(10, ' ')));
  EXPECT_EQ(P.Screen.CursorRow(), 3);
  EXPECT_EQ(P.Screen.CursorColumn(), 1);
}

// The backspace steps back over b, and c then overwrites it. In column 1 a backspace has nowhere
// to go, so code 1, which is drawn as a glyph, lands in that same column.
TEST_F(ConsoleTest, ControlCodesMoveTheCursorOrBeep) {
  P.Screen.MoveCursor(5, 5);
  P.Screen.WriteText("ab\bc\r\nd\a");
  EXPECT_TRUE(HasText(5, 5, "ac"));
  EXPECT_TRUE(HasText(1, 6, "d"));
  EXPECT_EQ(Keys.Beeps, 1);
  P.Screen.MoveCursor(1, 7);
  P.Screen.WriteText("\b\x01");
  EXPECT_TRUE(HasText(1, 7, "\x01"));
}

// Five codes from column 2 fill the six-column row, and the sixth goes to column 1 of row 2. The
// cursor then stands at (2, 2), the cell that must stay blank once an error is pending.
TEST_F(ConsoleTest, GlyphWritesPutControlCodesIntoCells) {
  P.Screen.SetWindow(1, 1, 6, 2);
  P.Screen.MoveCursor(2, 1);
  P.Screen.WriteGlyphs("a\a\b\r\n\x1b");
  EXPECT_TRUE(HasText(2, 1, "a\a\b\r\n"));
  EXPECT_TRUE(HasText(1, 2, "\x1b"));  // the last column passed: wrapped as any write does
  EXPECT_EQ(Keys.Beeps, 0);
  P.Io.PendingIoError = 101;
  P.Screen.WriteGlyphs("zz");
  EXPECT_TRUE(HasText(2, 2, " "));
}

TEST_F(ConsoleTest, OutOfRangeWindowsAndCursorMovesChangeNothing) {
  P.Screen.SetWindow(5, 5, 30, 10);
  P.Screen.MoveCursor(3, 2);
  // Each of these windows has a left edge other than 5 and a bottom edge other than 10, so
  // checking those two edges is enough to notice if one were accepted.
  for (auto [l, t, r, b] : {std::array{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 5, 80, 4}}) {
    P.Screen.SetWindow(l, t, r, b);
    EXPECT_EQ(P.Screen.WindowLeftEdge(), 5);
    EXPECT_EQ(P.Screen.WindowBottomEdge(), 10);
  }
  // The window is 26 columns by 6 rows, so column 27, row 7 and column 0 all lie outside it. The
  // cursor stays at (3, 2), which is screen cell (7, 6).
  P.Screen.MoveCursor(27, 1);
  P.Screen.MoveCursor(1, 7);
  P.Screen.MoveCursor(0, 1);
  P.Screen.WriteText("q");
  EXPECT_TRUE(HasText(7, 6, "q"));
}

// The panel's window begins at screen cell (7, 3), so a frame of 60 by 17 reaches column 7 + 59 =
// 66 and row 3 + 16 = 19. Column 67 is left free, which keeps the last corner from scrolling the
// window.
TEST_F(ConsoleTest, FrameInPanelEndsBeforeTheLastCellAndDoesNotScroll) {
  ShadowPanel(P.Screen, 10, 5, 70, 20, 1, 7);
  DrawFrame(P.Screen, 1, 1, 60, 17, 2, 15);
  EXPECT_TRUE(HasText(7, 3, "\xC9"));
  EXPECT_TRUE(HasText(66, 3, "\xBB"));
  EXPECT_TRUE(HasText(66, 19, "\xBC"));
  EXPECT_TRUE(HasText(7, 19, "\xC8"));
  EXPECT_TRUE(HasText(67, 19, " "));
  EXPECT_TRUE(HasColours(7, 3, 60, {15, 1}));
  EXPECT_TRUE(HasColours(68, 5, 3, {7, 7}));  // visible shadow strip keeps its grey
}

TEST_F(ConsoleTest, FrameWithNoRoomBetweenCornersDrawsCornersOnly) {
  DrawFrame(P.Screen, 3, 3, 4, 4, 1, 15);
  EXPECT_TRUE(HasText(3, 3, "\xDA\xBF"));
  EXPECT_TRUE(HasText(3, 4, "\xC0\xD9"));
  EXPECT_TRUE(HasText(5, 3, " "));
}

// The frame's first write finds the error and ends the program with the error's number as exit
// code. Nothing is drawn, and the report goes to standard output because that is not the screen
// here.
TEST_F(ConsoleTest, FrameStopsAtTheFirstCharacterWhenAnErrorIsPending) {
  P.Io.PendingIoError = 103;
  const int code = ExitCodeOf([&] { DrawFrame(P.Screen, 1, 1, 10, 5, 2, 15); });
  EXPECT_EQ(code, 103);
  EXPECT_TRUE(HasText(1, 1, " "));
  EXPECT_THAT(Keys.StandardOutput, ::testing::MatchesRegex("Runtime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
}

TEST_F(ConsoleTest, ReportOnTheScreenStandsAtTheCursorAndEndsInColumnOne) {
  Keys.StdoutIsScreen = true;
  ShadowPanel(P.Screen, 10, 5, 70, 20, 1, 7);  // the window is the panel, columns 7 to 67
  P.Io.PendingIoError = 2;
  EXPECT_EQ(ExitCodeOf([&] { DrawFrame(P.Screen, 1, 1, 60, 17, 2, 15); }), 2);
  EXPECT_TRUE(HasText(7, 3, "Runtime error 002 at "));
  EXPECT_EQ(Keys.StandardOutput, "");
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 1);
  EXPECT_EQ(P.Screen.CursorScreenRow(), 4);
  // Near the bottom right it wraps at the screen's edge, and the screen scrolls for the wrap and
  // for the line end.
  P.Screen.SetWindow(60, 25, 70, 25);
  // The text has 31 characters and columns 60 to 80 hold 21 of them. The wrap scrolls the screen
  // once and the line end once more, so the first part moves from row 25 to 23, and the earlier
  // report from row 3 to 1.
  P.Screen.WriteStandardOutputLine("Runtime error 002 at 0000:0000.");
  EXPECT_TRUE(HasText(60, 23, "Runtime error 002 at "));
  EXPECT_TRUE(HasText(1, 24, "0000:0000. "));
  EXPECT_TRUE(HasText(7, 1, "Runtime error 002 at "));
  EXPECT_EQ(P.Screen.CursorScreenRow(), 25);
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 1);
}

// Each row gets its own number as background, so the colours show which row a moved cell came
// from. Only columns 2 and 3 take part; the outer letters must stay where they are.
TEST_F(ConsoleTest, ScrollRegionMovesCellsWithColoursAndBlanksTheFreedLine) {
  const char* rows[] = {"abcd", "efgh", "ijkl", "mnop"};
  for (int row = 1; row <= 4; ++row) {
    SetColors(P.Screen, row, 15);
    P.Screen.MoveCursor(1, row);
    P.Screen.WriteText(rows[row - 1]);
  }
  SetColors(P.Screen, 0, 7);
  // A first argument of 0 moves the region up and 1 moves it down; the four that follow are left,
  // top, right and bottom.
  P.Screen.ScrollRegion(0, 2, 1, 3, 4);
  EXPECT_TRUE(HasText(1, 1, "afgd"));
  EXPECT_TRUE(HasColours(2, 1, 2, {15, 2}));
  EXPECT_TRUE(HasText(1, 3, "inol"));
  EXPECT_TRUE(HasText(1, 4, "m  p"));
  EXPECT_TRUE(HasColours(2, 4, 2, {15, 4}));
  P.Screen.ScrollRegion(1, 2, 1, 3, 4);
  EXPECT_TRUE(HasText(1, 1, "a  d"));
  EXPECT_TRUE(HasColours(2, 1, 2, {15, 2}));  // the freed line keeps the colours it had
  EXPECT_TRUE(HasText(1, 2, "efgh"));
  EXPECT_TRUE(HasColours(2, 2, 2, {15, 2}));
  EXPECT_EQ(P.Screen.Foreground(), 7);  // current colours untouched
}

}  // namespace

// An empty pipe gives both answers without any waiting: its write end is ready at once, its read
// end is not. The last wait has no time limit and nobody writes to the pipe, so only the break key
// can end it.
TEST_F(ConsoleTest, HostWaitsGoThroughTheConsoleAndAnswerTheBreakKey) {
  ASSERT_EQ(P.Io.Waiter, &P.Screen);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(P.Screen.WaitReady(ends[1], POLLOUT, std::chrono::milliseconds(0)), POLLOUT);
  EXPECT_EQ(P.Screen.WaitReady(ends[0], POLLIN, std::chrono::milliseconds(0)), 0);  // nothing to read
  const int presents = Keys.Presents;
  Keys.PressBreak();
  EXPECT_EQ(ExitCodeOf([&] { P.Screen.WaitReady(ends[0], POLLIN, std::chrono::milliseconds(-1)); }), 255);
  EXPECT_GT(Keys.Presents, presents);  // the screen was brought up to date before the wait
  EXPECT_TRUE(HasText(1, 1, "^C"));
  ::close(ends[0]);
  ::close(ends[1]);
}
