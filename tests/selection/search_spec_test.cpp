// The search-spec panel in both modes and the no-files dialog, cell by cell with colours.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "console/primitives.h"
#include "selection/selection.h"
#include "support/screen_test.h"

namespace {

const Colours WhiteOnBlue{15, 1}, WhiteOnCyan{15, 3}, BlinkingWhiteOnBlue{15, 1, true}, WhiteOnBlack{15, 0};

class SearchSpecTest : public ScreenTest {
 protected:
  // The panel of both modes: heading, cyan panel with its black shadow, double frame one column short.
  void ExpectPanel() {
    EXPECT_TRUE(HasText(30, 3, "Enter FileSpec"));
    EXPECT_TRUE(HasColours(30, 3, 14, WhiteOnBlue));
    EXPECT_TRUE(HasColours(51, 6, 3, {15, 0}));
    EXPECT_TRUE(HasColours(27, 7, 27, {15, 0}));
    EXPECT_TRUE(HasText(24, 4, "\xC9" + std::string(24, '\xCD') + "\xBB "));
    EXPECT_TRUE(HasText(24, 5, "\xBA"));
    EXPECT_TRUE(HasText(49, 5, "\xBA "));
    EXPECT_TRUE(HasText(24, 6, "\xC8" + std::string(24, '\xCD') + "\xBC "));
    for (int row = 4; row <= 6; ++row) EXPECT_TRUE(HasColours(24, row, 27, WhiteOnCyan)) << row;
  }
};

TEST_F(SearchSpecTest, ModeIShowsTheDefaultAndReadsNoKey) {
  P.Settings.FileSpec = "C:\\DL\\*.ZIP";
  PromptSearchSpec(P, 'I');
  ExpectPanel();
  EXPECT_TRUE(HasText(24, 5, "\xBA C:\\DL\\*.ZIP "));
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
  ExpectPanel();
  EXPECT_TRUE(HasText(26, 5, "ABCDEFGHIJKLMNOPQRSTUVW\xBA"));  // all of the echo
  EXPECT_EQ(P.SearchSpec, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(Keys.KeysLeft(), 0u);
}

TEST_F(SearchSpecTest, EmptyLineGivesAnEmptySpecification) {
  P.SearchSpec = "old";
  Keys.PressCode(13);
  PromptSearchSpec(P, 'N');
  EXPECT_EQ(P.SearchSpec, "");
}

class NoFilesDialogTest : public SearchSpecTest {
 protected:
  // The dialog as it stands on the prompt's panel.
  void SetUp() override {
    P.Settings.FileSpec = "*.XYZ";
    PromptSearchSpec(P, 'I');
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
  ::testing::AssertionResult Chosen(bool reenter) const {
    const Colours on = WhiteOnBlue, off = WhiteOnCyan;
    if (auto r = HasColours(28, 5, 7, reenter ? on : off); !r) return r;
    if (auto r = HasColours(35, 5, 6, off); !r) return r;
    return HasColours(41, 5, 4, reenter ? off : on);
  }
};

TEST_F(NoFilesDialogTest, OpensWithToneHeadingAndReenterChosen) {
  EXPECT_FALSE(Run());
  EXPECT_EQ(Keys.Tones, std::vector<unsigned>{700});
  EXPECT_EQ(Keys.Sleeps, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(50)});
  EXPECT_FALSE(Keys.ToneOn);
  EXPECT_TRUE(HasText(30, 3, "No Files Found"));
  EXPECT_TRUE(HasColours(30, 3, 14, BlinkingWhiteOnBlue));
  // The shown file spec is gone: 18 blanks from column 26, then the choice line from 28.
  EXPECT_TRUE(HasText(24, 5, "\xBA   Reenter  or  Exit    \xBA "));
  EXPECT_TRUE(HasColours(26, 5, 2, WhiteOnCyan));
  EXPECT_TRUE(HasColours(45, 5, 4, WhiteOnCyan));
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
  EXPECT_TRUE(HasText(30, 3, "Enter FileSpec"));
  EXPECT_TRUE(HasColours(30, 3, 14, WhiteOnBlue));
  EXPECT_TRUE(HasText(24, 5, "\xBA   *.TXT" + std::string(16, ' ') + "\xBA "));
  EXPECT_TRUE(HasColours(26, 5, 23, WhiteOnCyan));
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
