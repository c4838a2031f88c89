// The about screen and the title frame as whole pictures, and how a pending error stops them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_screens/shared_screens.h"
#include "support/screen_picture.h"
#include "support/screen_test.h"

namespace {

using ShellScreens = ScreenTest;
using picture::SameScreen;
const Colours WhiteOnBlack{15, 0}, BlackOnCyan{0, 3};

TEST_F(ShellScreens, AboutScreenInStartModeWaitsForOneKey) {
  Keys.PressScan(72);
  ShowAboutScreen(P);
  EXPECT_TRUE(SameScreen(G(), picture::AboutScreenPicture));
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 53);
  EXPECT_EQ(P.Screen.CursorScreenRow(), 24);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 72) << "the arrow's scan code stays pending";
}

TEST_F(ShellScreens, AboutScreenInExitModeEndsWithoutPromptOrKey) {
  EXPECT_EQ(ExitCodeOf([&] { ShowExitScreen(P); }), 0);
  Grid expected = picture::Parse(picture::AboutScreenPicture);
  picture::Put(expected, 26, 24, std::string(27, ' '), WhiteOnBlack);
  EXPECT_TRUE(SameScreen(G(), expected));
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 26);
  EXPECT_EQ(P.Screen.CursorScreenRow(), 24);
}

TEST_F(ShellScreens, TitleFrameInBothModes) {
  Grid withHelp = picture::Parse(picture::TitleFramePicture);
  picture::Put(withHelp, 1, 25, "        Use Arrow Keys To Scroll, <SPACE> To Mark/UnMark, <Esc> to Finish",
               BlackOnCyan);
  const std::pair<TitleMode, Grid> cases[] = {{TitleMode::Plain, picture::Parse(picture::TitleFramePicture)},
                                              {TitleMode::KeyHelp, withHelp}};
  for (const auto& [mode, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(mode));
    ShowTitleFrame(P, mode);
    EXPECT_TRUE(SameScreen(G(), expected));
    EXPECT_EQ(P.Screen.WindowRightEdge(), 80);
    EXPECT_EQ(P.Screen.WindowBottomEdge(), 25);
    EXPECT_EQ(P.Screen.CursorScreenColumn(), 1);
    EXPECT_EQ(P.Screen.CursorScreenRow(), 1);
    EXPECT_EQ(P.Screen.Foreground(), 15);
    EXPECT_EQ(P.Screen.Background(), 1);
  }
}

// The place in the report line names a source line, so the picture takes it from the screen.
Grid WithPlaceOf(Grid expected, const Grid& got, int column, int row) {
  for (int i = 0; i < 9; ++i) expected.At(column + i, row).Char = got.At(column + i, row).Char;
  return expected;
}

TEST_F(ShellScreens, PendingErrorStopsTheAboutScreenAtItsFirstFrame) {
  P.Io.PendingIoError = 2;
  Keys.StdoutIsScreen = true;
  EXPECT_EQ(ExitCodeOf([&] { ShowAboutScreen(P); }), 2);
  EXPECT_THAT(CellCodes(G(), 7, 3, 31), ::testing::MatchesRegex("Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\."));
  // The report stands at the cursor, the panel's (1,1), in the panel's colours; its line end follows.
  Grid expected = picture::Parse(picture::AboutStoppedPicture);
  picture::Put(expected, 7, 3, "Runtime error 002 at ????:????.", {15, 1});
  EXPECT_TRUE(SameScreen(G(), WithPlaceOf(expected, G(), 28, 3)));
  EXPECT_EQ(Keys.KeysLeft(), 0u);
}

// The bars and the work area are painted; no text, no frame.
constexpr std::string_view TitleStoppedPicture = R"(
 1 |                                                                                |
 2 |                                                                                |
 3 |                                                                                |
 4 |                                                                                |
 5 |                                                                                |
 6 |                                                                                |
 7 |                                                                                |
 8 |                                                                                |
 9 |                                                                                |
10 |                                                                                |
11 |                                                                                |
12 |                                                                                |
13 |                                                                                |
14 |                                                                                |
15 |                                                                                |
16 |                                                                                |
17 |                                                                                |
18 |                                                                                |
19 |                                                                                |
20 |                                                                                |
21 |                                                                                |
22 |                                                                                |
23 |                                                                                |
24 |                                                                                |
25 |                                                                                |
row 1: 1-80 0/3
row 2: 1-80 15/1
row 3: 1-80 15/1
row 4: 1-80 15/1
row 5: 1-80 15/1
row 6: 1-80 15/1
row 7: 1-80 15/1
row 8: 1-80 15/1
row 9: 1-80 15/1
row 10: 1-80 15/1
row 11: 1-80 15/1
row 12: 1-80 15/1
row 13: 1-80 15/1
row 14: 1-80 15/1
row 15: 1-80 15/1
row 16: 1-80 15/1
row 17: 1-80 15/1
row 18: 1-80 15/1
row 19: 1-80 15/1
row 20: 1-80 15/1
row 21: 1-80 15/1
row 22: 1-80 15/1
row 23: 1-80 15/1
row 24: 1-80 15/1
row 25: 1-80 0/3
)";

TEST_F(ShellScreens, PendingErrorStopsTheTitleFrameWithItsBarsPainted) {
  P.Io.PendingIoError = 103;
  EXPECT_EQ(ExitCodeOf([&] { ShowTitleFrame(P, TitleMode::KeyHelp); }), 103);
  EXPECT_TRUE(SameScreen(G(), TitleStoppedPicture));
  EXPECT_THAT(Keys.StandardOutput, ::testing::MatchesRegex("Runtime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
}

}  // namespace
