// The about screen and the title frame, cell by cell, and how a pending error stops them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_screens/shared_screens.h"
#include "support/screen_test.h"

namespace {

using ShellScreens = ScreenTest;
const Colours WhiteOnBlue{15, 1}, BlackOnCyan{0, 3}, WhiteOnBlack{15, 0};

TEST_F(ShellScreens, AboutScreenInStartModeWaitsForOneKey) {
  Keys.PressScan(72);
  ShowAboutScreen(P);
  // Black screen, grey shadow strip and bottom row, blue panel.
  EXPECT_TRUE(HasColours(1, 1, 2, WhiteOnBlack));
  EXPECT_TRUE(HasColours(78, 1, 3, WhiteOnBlack));
  EXPECT_TRUE(HasColours(1, 25, 80, WhiteOnBlack));
  EXPECT_TRUE(HasColours(68, 5, 3, {15, 7}));
  EXPECT_TRUE(HasColours(10, 20, 61, {15, 7}));
  EXPECT_TRUE(HasText(67, 4, " "));  // the panel's last column stays plain blue
  EXPECT_TRUE(HasColours(67, 4, 1, WhiteOnBlue));
  // White double frame at (7,3)-(66,19).
  EXPECT_TRUE(HasText(7, 3, "\xC9" + std::string(58, '\xCD') + "\xBB"));
  EXPECT_TRUE(HasText(7, 19, "\xC8" + std::string(58, '\xCD') + "\xBC"));
  for (int row = 4; row <= 18; ++row) {
    EXPECT_TRUE(HasText(7, row, "\xBA")) << row;
    EXPECT_TRUE(HasText(66, row, "\xBA")) << row;
  }
  EXPECT_TRUE(HasColours(7, 3, 60, WhiteOnBlue));
  // Light-shade frame in light blue on (3,1)-(77,22), broken by the welcome line.
  EXPECT_TRUE(HasText(3, 1, std::string(21, '\xB0')));
  EXPECT_TRUE(HasText(52, 1, std::string(26, '\xB0')));
  EXPECT_TRUE(HasText(3, 22, std::string(75, '\xB0')));
  EXPECT_TRUE(HasColours(3, 22, 75, {9, 1}));
  EXPECT_TRUE(HasColours(3, 1, 21, {9, 1}));  // the panel's background is still current
  EXPECT_TRUE(HasText(3, 10, "\xB0"));
  EXPECT_TRUE(HasText(77, 10, "\xB0"));
  EXPECT_TRUE(HasText(24, 1, "\x10 Welcome To Kelvanor v2.0 \x11"));
  EXPECT_TRUE(HasColours(24, 1, 28, WhiteOnBlack));
  EXPECT_TRUE(HasText(9, 5, "   This Program was developed for the Massive, Modem "));
  EXPECT_TRUE(HasText(9, 9, "   filtering Features to help give you more Bang For"));
  EXPECT_TRUE(HasText(9, 10, "    Your Buck. "));
  EXPECT_TRUE(HasColours(9, 5, 53, WhiteOnBlue));
  EXPECT_TRUE(HasText(26, 24, "<Press Any Key to Continue>"));
  EXPECT_TRUE(HasColours(26, 24, 27, WhiteOnBlue));
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 53);
  EXPECT_EQ(P.Screen.CursorScreenRow(), 24);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 72) << "the arrow's scan code stays pending";
}

TEST_F(ShellScreens, AboutScreenInExitModeEndsWithoutPromptOrKey) {
  EXPECT_EQ(ExitCodeOf([&] { ShowExitScreen(P); }), 0);
  EXPECT_TRUE(HasText(26, 24, std::string(27, ' ')));
  EXPECT_TRUE(HasText(9, 10, "    Your Buck."));
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 26);
  EXPECT_EQ(P.Screen.CursorScreenRow(), 24);
}

TEST_F(ShellScreens, TitleFrameInBothModes) {
  for (TitleMode mode : {TitleMode::Plain, TitleMode::KeyHelp}) {
    ShowTitleFrame(P, mode);
    EXPECT_TRUE(HasText(1, 1, "Kelvanor!"));
    EXPECT_TRUE(HasText(35, 1, "v2.0"));
    EXPECT_TRUE(HasText(70, 1, "By R. Velk "));
    EXPECT_TRUE(HasColours(1, 1, 80, BlackOnCyan));
    EXPECT_TRUE(HasText(1, 2, "\xC9" + std::string(78, '\xCD') + "\xBB"));
    EXPECT_TRUE(HasText(1, 24, "\xC8" + std::string(78, '\xCD') + "\xBC"));
    EXPECT_TRUE(HasText(80, 13, "\xBA"));
    EXPECT_TRUE(HasText(2, 3, std::string(78, ' ')));
    for (int row = 2; row <= 24; ++row) EXPECT_TRUE(HasColours(1, row, 80, WhiteOnBlue)) << row;
    EXPECT_TRUE(HasColours(1, 25, 80, BlackOnCyan));
    const std::string help = "        Use Arrow Keys To Scroll, <SPACE> To Mark/UnMark, <Esc> to Finish";
    EXPECT_TRUE(HasText(1, 25, mode == TitleMode::KeyHelp ? help + std::string(7, ' ') : std::string(80, ' ')))
        << static_cast<int>(mode);
    EXPECT_EQ(P.Screen.WindowRightEdge(), 80);
    EXPECT_EQ(P.Screen.WindowBottomEdge(), 25);
    EXPECT_EQ(P.Screen.CursorScreenColumn(), 1);
    EXPECT_EQ(P.Screen.CursorScreenRow(), 1);
    EXPECT_EQ(P.Screen.Foreground(), 15);
    EXPECT_EQ(P.Screen.Background(), 1);
  }
}

TEST_F(ShellScreens, PendingErrorStopsTheAboutScreenAtItsFirstFrame) {
  P.Io.PendingIoError = 2;
  Keys.StdoutIsScreen = true;
  EXPECT_EQ(ExitCodeOf([&] { ShowAboutScreen(P); }), 2);
  EXPECT_TRUE(HasColours(68, 5, 3, {15, 7}));  // shadow and panel are painted
  EXPECT_TRUE(HasText(66, 3, " "));            // no frame character
  // The report stands at the cursor, the panel's (1,1), and the line end follows it.
  const std::string line = CellCodes(G(), 7, 3, 31);
  EXPECT_THAT(line, ::testing::MatchesRegex("Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\."));
  EXPECT_EQ(Keys.KeysLeft(), 0u);
}

TEST_F(ShellScreens, PendingErrorStopsTheTitleFrameWithItsBarsPainted) {
  P.Io.PendingIoError = 103;
  EXPECT_EQ(ExitCodeOf([&] { ShowTitleFrame(P, TitleMode::KeyHelp); }), 103);
  EXPECT_TRUE(HasText(1, 1, std::string(80, ' ')));
  EXPECT_TRUE(HasColours(1, 25, 80, BlackOnCyan));
  EXPECT_TRUE(HasText(1, 25, std::string(80, ' ')));
  EXPECT_TRUE(HasColours(1, 2, 80, WhiteOnBlue));
  EXPECT_THAT(Keys.StandardOutput, ::testing::MatchesRegex("Runtime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
}

}  // namespace
