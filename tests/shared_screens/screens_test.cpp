// The about screen and the title frame as whole pictures, and how a pending error stops them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_screens/shared_screens.h"
#include "support/screen_picture.h"
#include "support/screen_test.h"

namespace {

using ShellScreens = ScreenTest;
using picture::SameScreen;

TEST_F(ShellScreens, AboutScreenInStartModeWaitsForOneKey) {
  // A key without a character is read in two parts, and the screen's single wait takes the first;
  // that is how 72 is still there to be read at the end.
  Keys.PressScan(72);
  ShowAboutScreen(P);
  EXPECT_TRUE(SameScreen(G(), picture::AboutScreenPicture));
  // The prompt is 27 characters from column 26, so it ends at column 52 and leaves the cursor at
  // 53.
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 53);
  EXPECT_EQ(P.Screen.CursorScreenRow(), 24);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 72) << "the arrow's scan code stays pending";
}

TEST_F(ShellScreens, AboutScreenInExitModeEndsWithoutPromptOrKey) {
  EXPECT_EQ(ExitCodeOf([&] { ShowExitScreen(P); }), 0);
  EXPECT_TRUE(SameScreen(G(), picture::ExitScreen()));
  // Column 26 of row 24 is where the prompt would begin; the cursor goes there though no prompt
  // follows.
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 26);
  EXPECT_EQ(P.Screen.CursorScreenRow(), 24);
}

TEST_F(ShellScreens, TitleFrameInBothModes) {
  const std::pair<TitleMode, Grid> cases[] = {{TitleMode::Plain, picture::Parse(picture::TitleFramePicture)},
                                              {TitleMode::KeyHelp, picture::TitleFrameWithKeyHelp()}};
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
  // Four hex digits, a colon and four more make nine cells. Characters alone are copied, so a
  // wrong colour in the place still fails the comparison.
  for (int i = 0; i < 9; ++i) expected.At(column + i, row).Char = got.At(column + i, row).Char;
  return expected;
}

TEST_F(ShellScreens, PendingErrorStopsTheAboutScreenAtItsFirstFrame) {
  P.Io.PendingIoError = 2;
  Keys.StdoutIsScreen = true;
  EXPECT_EQ(ExitCodeOf([&] { ShowAboutScreen(P); }), 2);
  // The fixed text takes 21 cells, the place nine and the full stop one: 31 from column 7, with
  // the place at column 28. Its form has to be tested here, because WithPlaceOf makes those cells
  // match whatever they hold.
  EXPECT_THAT(CellCodes(G(), 7, 3, 31), ::testing::MatchesRegex("Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\."));
  // The report stands at the cursor, the panel's (1,1), in the panel's colours; its line end follows.
  Grid expected = picture::Parse(picture::AboutStoppedPicture);
  picture::Put(expected, 7, 3, "Runtime error 002 at ????:????.", {15, 1});
  EXPECT_TRUE(SameScreen(G(), WithPlaceOf(expected, G(), 28, 3)));
  EXPECT_EQ(Keys.KeysLeft(), 0u);
}

TEST_F(ShellScreens, PendingErrorStopsTheTitleFrameWithItsBarsPainted) {
  // StdoutIsScreen is not set here, so the report goes to StandardOutput and the picture holds no
  // text.
  P.Io.PendingIoError = 103;
  EXPECT_EQ(ExitCodeOf([&] { ShowTitleFrame(P, TitleMode::KeyHelp); }), 103);
  EXPECT_TRUE(SameScreen(G(), picture::TitleStoppedPicture));
  EXPECT_THAT(Keys.StandardOutput, ::testing::MatchesRegex("Runtime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
}

}  // namespace
