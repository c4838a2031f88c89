// The search-spec panel in both modes and the no-files dialog, cell by cell with colours.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "console/primitives.h"
#include "screen_picture.h"
#include "selection/selection.h"
#include "shared_screens/shared_screens.h"
#include "support/screen_test.h"

namespace {

const Colours WhiteOnBlue{15, 1}, WhiteOnCyan{15, 3}, BlinkingWhiteOnBlue{15, 1, true}, WhiteOnBlack{15, 0};

class SearchSpecTest : public ScreenTest {
 protected:
  // The title frame with its key help, as the defaults editor leaves it.
  void SetUp() override {
    ShowTitleFrame(P, TitleMode::KeyHelp);
    Base = G();
  }
  // The panel of both modes on the title frame: heading, cyan panel with its black shadow, double
  // frame one column short of the panel's right edge.
  Picture Panel() const {
    Picture p(Base);
    p.Put(30, 3, "Enter FileSpec", WhiteOnBlue);
    p.Clear(27, 6, 53, 7, WhiteOnBlack);
    p.Clear(24, 4, 50, 6, WhiteOnCyan);
    p.Put(24, 4, "\xC9" + std::string(24, '\xCD') + "\xBB", WhiteOnCyan);
    p.Put(24, 5, "\xBA", WhiteOnCyan);
    p.Put(49, 5, "\xBA", WhiteOnCyan);
    p.Put(24, 6, "\xC8" + std::string(24, '\xCD') + "\xBC", WhiteOnCyan);
    return p;
  }
  Grid Base;
};

TEST_F(SearchSpecTest, ModeIShowsTheDefaultAndReadsNoKey) {
  P.Settings.FileSpec = "C:\\DL\\*.ZIP";
  PromptSearchSpec(P, 'I');
  Picture expected = Panel();
  expected.Put(26, 5, "C:\\DL\\*.ZIP", WhiteOnCyan);
  EXPECT_TRUE(SameScreen(G(), expected.G));
  EXPECT_EQ(P.SearchSpec, "C:\\DL\\*.ZIP");
  EXPECT_EQ(P.Screen.WindowLeftEdge(), 1);
  EXPECT_EQ(P.Screen.WindowBottomEdge(), 25);
  EXPECT_EQ(P.Screen.Foreground(), 15);
  EXPECT_EQ(P.Screen.Background(), 3);
}

TEST_F(SearchSpecTest, ModeNReadsALineAndKeepsTwentyCharacters) {
  P.Settings.FileSpec = "NONE";
  Keys.Type("ABCDEFGHIJKLMNOPQRSTUVW");
  Keys.PressCode(13);
  PromptSearchSpec(P, 'N');
  Picture expected = Panel();
  expected.Put(26, 5, "ABCDEFGHIJKLMNOPQRSTUVW", WhiteOnCyan);  // all of the echo, over the frame
  EXPECT_TRUE(SameScreen(G(), expected.G));
  EXPECT_EQ(P.SearchSpec, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(Keys.KeysLeft(), 0u);
}

TEST_F(SearchSpecTest, EmptyLineGivesAnEmptySpecification) {
  P.SearchSpec = "old";
  Keys.PressCode(13);
  PromptSearchSpec(P, 'N');
  EXPECT_TRUE(SameScreen(G(), Panel().G));
  EXPECT_EQ(P.SearchSpec, "");
}

class NoFilesDialogTest : public SearchSpecTest {
 protected:
  // The dialog as it stands on the prompt's panel.
  void SetUp() override {
    SearchSpecTest::SetUp();
    P.Settings.FileSpec = "*.XYZ";
    PromptSearchSpec(P, 'I');
  }
  // The dialog's screen: the heading blinks, the shown file spec is gone (18 blanks from column
  // 26), the choice line from column 28 with the chosen word white on blue.
  Picture Dialog(bool reenter) const {
    Picture p = Panel();
    p.Put(30, 3, "No Files Found", BlinkingWhiteOnBlue);
    p.Put(26, 5, std::string(18, ' '), WhiteOnCyan);
    p.Put(28, 5, "Reenter  or  Exit", WhiteOnCyan);
    p.Put(reenter ? 28 : 41, 5, reenter ? "Reenter" : "Exit", WhiteOnBlue);
    return p;
  }
  // Runs the dialog on a script; true when it returned (Reenter), false when the script ran out.
  bool Run() {
    try {
      NoFilesDialog(P);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  ::testing::AssertionResult Chosen(bool reenter) const { return SameScreen(G(), Dialog(reenter).G); }
};

TEST_F(NoFilesDialogTest, OpensWithToneHeadingAndReenterChosen) {
  EXPECT_FALSE(Run());
  EXPECT_EQ(Keys.Tones, std::vector<unsigned>{700});
  EXPECT_EQ(Keys.Sleeps, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(50)});
  EXPECT_FALSE(Keys.ToneOn);
  EXPECT_TRUE(Chosen(true));
}

TEST_F(NoFilesDialogTest, RightAndLeftMoveTheChoiceOnlyWhereThereIsOne) {
  struct Case {
    const char* What;
    std::vector<std::uint8_t> Scans;  // keys without a character; 0 stands for the letter 'x'
    bool Reenter;
  };
  for (const Case& c : {
           Case{"Right", {ScanCode::Right}, false},
           Case{"Right twice", {ScanCode::Right, ScanCode::Right}, false},
           Case{"Left on Reenter", {ScanCode::Left}, true},
           Case{"Right then Left", {ScanCode::Right, ScanCode::Left}, true},
           Case{"Right, Left, Left", {ScanCode::Right, ScanCode::Left, ScanCode::Left}, true},
           Case{"other keys", {ScanCode::Down, ScanCode::Up, ScanCode::F1, 0}, true},
           Case{"Right, then other keys", {ScanCode::Right, 0, ScanCode::Home, ScanCode::Up}, false},
       }) {
    SetUp();
    for (std::uint8_t scan : c.Scans) {
      if (scan == 0) {
        Keys.Type("x");
      } else {
        Keys.PressScan(scan);
      }
    }
    EXPECT_FALSE(Run()) << c.What;
    EXPECT_TRUE(Chosen(c.Reenter)) << c.What;
  }
}

TEST_F(NoFilesDialogTest, ReenterReadsTheNewSpecificationAtColumn28) {
  Keys.PressScan(ScanCode::Right);
  Keys.PressScan(ScanCode::Left);
  Keys.PressCode(13);
  Keys.Type("*.TXT");
  Keys.PressCode(13);
  EXPECT_TRUE(Run());
  EXPECT_EQ(P.SearchSpec, "*.TXT");
  // The heading is back, still, and the new file spec stands where the choice line was.
  Picture expected = Panel();
  expected.Put(26, 5, "  *.TXT", WhiteOnCyan);
  EXPECT_TRUE(SameScreen(G(), expected.G));
  EXPECT_EQ(P.Screen.WindowRightEdge(), 80);
  EXPECT_EQ(P.Screen.Foreground(), 15);
  EXPECT_EQ(P.Screen.Background(), 3);
  // Enter ended the line: the cursor went to the start of the next row.
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 1);
  EXPECT_EQ(P.Screen.CursorScreenRow(), 6);
}

TEST_F(NoFilesDialogTest, ReenterKeepsTwentyCharactersOfALongLine) {
  Keys.PressCode(13);
  Keys.Type("123456789012345678901234");
  Keys.PressCode(13);
  EXPECT_TRUE(Run());
  EXPECT_EQ(P.SearchSpec, "12345678901234567890");
}

TEST_F(NoFilesDialogTest, ExitClearsTheScreenToBlackAndEndsWithZero) {
  Keys.PressScan(ScanCode::Right);
  Keys.PressCode(13);
  EXPECT_EQ(ExitCodeOf([&] { NoFilesDialog(P); }), 0);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(HasText(1, row, std::string(80, ' '))) << row;
    EXPECT_TRUE(HasColours(1, row, 80, WhiteOnBlack)) << row;
  }
  EXPECT_EQ(P.Screen.CursorScreenRow(), 1);
  EXPECT_EQ(P.Screen.CursorScreenColumn(), 1);
  EXPECT_EQ(Keys.KeysLeft(), 0u);
}

}  // namespace
