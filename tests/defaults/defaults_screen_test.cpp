// The "Your Defaults" screen run on scripted keys: pictures of the screen at the moments that
// matter, the values the editors leave, and the save question.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "codepage/cp437.h"
#include "console/primitives.h"
#include "defaults/defaults.h"
#include "defaults_fixture.h"
#include "shared_screens/shared_screens.h"

namespace fs = std::filesystem;

namespace {

const std::string PresentFile = "FILESPEC=C:\\DL\\*.ZIP\r\nTAGFILE =FILES.LST\r\nREPLOC  =PRINTER\r\nMYCPS   =1440\r\n";
const Colours WhiteOnBlack{15, 0}, LightCyanOnBlack{11, 0}, BlackOnCyan{0, 3}, BlackOnBrown{0, 6}, WhiteOnBlue{15, 1},
    WhiteOnCyan{15, 3}, BlueOnBlue{1, 1};
constexpr std::uint8_t Up = 72, Down = 80, Left = 75, Right = 77;

std::string Rep(std::string_view s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}
std::string Pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// A script step: a character code, or a key without a character.
struct Scan {
  std::uint8_t Code;
};
struct Step {
  Step(char c) : Code(static_cast<std::uint8_t>(c)) {}  // NOLINT
  Step(Scan s) : Code(0), ScanCode(s.Code) {}           // NOLINT
  std::uint8_t Code;
  std::uint8_t ScanCode = 0;
};
using Script = std::vector<Step>;

Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Script Typed(std::string_view text) {
  Script s;
  for (char c : text) s.push_back(c);
  return s;
}
const Script Enter{'\r'};

// From "Continue" to an item and back, by the shortest way.
Script ToItem(char item) {
  switch (item) {
    case 'D': return {Scan{Down}};
    case 'F': return {Scan{Down}, Scan{Down}};
    case 'R': return {Scan{Up}, Scan{Up}};
    case 'B': return {Scan{Up}};
    default: return {};
  }
}
Script BackFrom(char item) {
  switch (item) {
    case 'D': return {Scan{Up}};
    case 'F': return {Scan{Up}, Scan{Up}};
    case 'R': return {Scan{Down}, Scan{Down}};
    case 'B': return {Scan{Down}};
    default: return {};
  }
}

class DefaultsScreenTest : public DefaultsTest {
 protected:
  void Play(const Script& script) {
    for (const Step& s : script) {
      if (s.Code == 0) {
        Keys.PressScan(s.ScanCode);
      } else {
        Keys.PressCode(s.Code);
      }
    }
  }
  // Runs the stage from the title frame of the main sequence until the script runs out.
  void RunUntilKeysRunOut(const Script& script) {
    FullScreen(P.Screen);
    ShowTitleFrame(P, TitleMode::Plain);
    Play(script);
    EXPECT_THROW(EditDefaults(P), ScriptExhausted);
  }
  // Runs the stage to its end; the exit code, or -1 when it returned.
  int RunToTheEnd(const Script& script) {
    FullScreen(P.Screen);
    ShowTitleFrame(P, TitleMode::Plain);
    Play(script);
    const int code = ExitCodeOf([&] { EditDefaults(P); });
    EXPECT_EQ(Keys.KeysLeft(), 0u) << "every key of the script is read";
    return code;
  }
  // Rows of a picture in UTF-8, from (column, firstRow) on.
  ::testing::AssertionResult HasPicture(int column, int firstRow, const std::vector<std::string>& rows) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto row = HasText(column, firstRow + static_cast<int>(i), HostNameToCp437(rows[i]));
      if (!row) return row;
    }
    return ::testing::AssertionSuccess();
  }
  // Which of the five items carries the highlight, checked on every item's row.
  ::testing::AssertionResult HasHighlightOn(int highlightedRow) const {
    const std::pair<int, std::string> items[] = {
        {6, "C:\\DL\\*.ZIP"}, {8, "FILES.LST"}, {10, "PRINTER"}, {12, "1440"}, {14, "Continue"}};
    for (const auto& [row, value] : items) {
      auto text = HasText(41, row, value);
      if (!text) return text;
      auto colours =
          HasColours(41, row, static_cast<int>(value.size()), row == highlightedRow ? BlackOnCyan : LightCyanOnBlack);
      if (!colours) return colours << "(highlight expected on row " << highlightedRow << ")";
    }
    return ::testing::AssertionSuccess();
  }
  bool TitleFrameInBrowseMode() const {
    return HasText(1, 1, "Kelvanor!") && HasText(9, 25, "Use Arrow Keys To Scroll") &&
           HasColours(2, 3, 78, WhiteOnBlue);
  }
};

TEST_F(DefaultsScreenTest, OpenedScreen) {
  WriteFile(PresentFile);
  RunUntilKeysRunOut({});
  const auto item = [](const char* label, const std::string& value) {
    return "║    " + std::string(label) + "  " + Pad(value, 21) + "║    ";
  };
  const std::string empty = "║" + std::string(50, ' ') + "║    ";
  EXPECT_TRUE(HasPicture(11, 3,
                         {
                             "╔" + Rep("═", 17) + " Your Defaults " + Rep("═", 18) + "╗    ",
                             empty,
                             empty,
                             item("     Default File Spec:", "C:\\DL\\*.ZIP"),
                             empty,
                             item("FileName For Send List:", "FILES.LST"),
                             empty,
                             item("    Report Destination:", "PRINTER"),
                             empty,
                             item(" Characters Per Second:", "1440"),
                             empty,
                             "║" + std::string(29, ' ') + "Continue" + std::string(13, ' ') + "║    ",
                             empty,
                             "╚" + Rep("═", 10) + "↑↓ To Change <ENTER> To Select " + Rep("═", 9) + "╝    ",
                             std::string(56, ' '),
                         }));
  // Frame white on the black panel, the two captions black on brown.
  EXPECT_TRUE(HasColours(11, 3, 18, WhiteOnBlack));
  EXPECT_TRUE(HasColours(29, 3, 15, BlackOnBrown));
  EXPECT_TRUE(HasColours(44, 3, 20, WhiteOnBlack));
  EXPECT_TRUE(HasColours(11, 16, 11, WhiteOnBlack));
  EXPECT_TRUE(HasColours(22, 16, 31, BlackOnBrown));
  EXPECT_TRUE(HasColours(53, 16, 11, WhiteOnBlack));
  for (int row = 4; row <= 15; ++row) {
    EXPECT_TRUE(HasColours(11, row, 1, WhiteOnBlack)) << row;
    EXPECT_TRUE(HasColours(62, row, 1, WhiteOnBlack)) << row;
    EXPECT_TRUE(HasBackground(12, row, row == 14 ? 29 : 52, 0)) << row;
  }
  for (int row : {6, 8, 10, 12}) EXPECT_TRUE(HasColours(16, row, 24, LightCyanOnBlack)) << row;
  EXPECT_TRUE(HasColours(41, 6, 11, LightCyanOnBlack));
  EXPECT_TRUE(HasColours(41, 12, 4, LightCyanOnBlack));
  EXPECT_TRUE(HasColours(41, 14, 8, BlackOnCyan));
  EXPECT_TRUE(HasBackground(49, 14, 15, 0));
  // Red shadow to the right of the panel and below it; the blue work area around.
  EXPECT_TRUE(HasBackground(64, 3, 3, 1));
  EXPECT_TRUE(HasBackground(64, 4, 3, 1));
  for (int row = 5; row <= 16; ++row) EXPECT_TRUE(HasBackground(64, row, 3, 4)) << row;
  EXPECT_TRUE(HasBackground(11, 17, 3, 1));
  EXPECT_TRUE(HasBackground(14, 17, 53, 4));
  EXPECT_TRUE(HasBackground(2, 18, 78, 1));
}

TEST_F(DefaultsScreenTest, UpAndDownMoveTheHighlightAroundTheFiveItems) {
  WriteFile(PresentFile);
  struct Case {
    Script Keys;
    int Row;
  };
  const Case cases[] = {
      {{}, 14},
      {{Scan{Down}}, 6},             // Down on Continue reaches the first item
      {{Scan{Down}, Scan{Up}}, 14},  // Up on the first item reaches Continue
      {{Scan{Down}, Scan{Down}}, 8},
      {{Scan{Up}}, 12},
      {{Scan{Up}, Scan{Up}}, 10},
      {{Scan{Up}, Scan{Up}, Scan{Up}}, 8},
      {{Scan{Up}, Scan{Up}, Scan{Up}, Scan{Up}}, 6},
      {{Scan{Down}, Scan{Down}, Scan{Down}, Scan{Down}, Scan{Down}}, 14},
      {{'x', Scan{Left}, Scan{Right}, Scan{59}, ' '}, 14},
      {{Scan{Up}, 'a', Scan{Right}}, 12},
  };
  for (const Case& c : cases) {
    RunUntilKeysRunOut(c.Keys);
    EXPECT_TRUE(HasHighlightOn(c.Row)) << c.Keys.size() << " keys";
  }
}

TEST_F(DefaultsScreenTest, EachEditorOpensItsPromptPanel) {
  WriteFile(PresentFile);
  const std::string frameTop = "╔" + Rep("═", 24) + "╗ ";
  const std::string frameBottom = "╚" + Rep("═", 24) + "╝ ";
  struct Case {
    char Item;
    int PromptColumn;
    std::string Prompt;
    std::string InputRow;  // columns 24-50 of row 20
  };
  const Case cases[] = {
      {'D', 20, "Enter Default FileSpec (20 Position)", "║" + std::string(21, ' ') + "◄  ║ "},
      {'F', 19, "Enter Send List FileName (20 Position)", "║" + std::string(21, ' ') + "◄  ║ "},
      {'B', 20, "Enter New Characters Per Second Rate", "║" + std::string(24, ' ') + "║ "},
      {'R', 22, "Please Choose a Report Location", "║ Screen  File   Printer ║ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    RunUntilKeysRunOut(ToItem(c.Item) + Enter);
    EXPECT_TRUE(HasText(c.PromptColumn, 18, c.Prompt));
    EXPECT_TRUE(HasColours(c.PromptColumn, 18, static_cast<int>(c.Prompt.size()), WhiteOnBlue));
    EXPECT_TRUE(HasPicture(24, 19, {frameTop, c.InputRow, frameBottom}));
    // A white frame on the cyan panel.
    for (int row = 19; row <= 21; ++row) {
      EXPECT_TRUE(HasBackground(24, row, 2, 3)) << row;
      EXPECT_TRUE(HasBackground(32, row, 19, 3)) << row;
      EXPECT_TRUE(HasBackground(26, row, 6, row == 20 && c.Item == 'R' ? 1 : 3)) << row;
    }
    EXPECT_TRUE(HasColours(24, 19, 26, WhiteOnCyan));
    EXPECT_TRUE(HasColours(24, 21, 26, WhiteOnCyan));
    EXPECT_TRUE(HasColours(24, 20, 1, WhiteOnCyan));
    EXPECT_TRUE(HasColours(49, 20, 1, WhiteOnCyan));
    // The black shadow: a strip right of the panel's last row and the row below it.
    EXPECT_TRUE(HasBackground(51, 20, 3, 1));
    EXPECT_TRUE(HasBackground(51, 21, 3, 0));
    EXPECT_TRUE(HasBackground(27, 22, 27, 0));
    EXPECT_TRUE(HasBackground(24, 22, 3, 1));
    const std::string row23 = c.Item == 'F' ? "Or <Enter> For No Send List" : std::string(27, ' ');
    EXPECT_TRUE(HasText(24, 23, row23));
    if (c.Item == 'D' || c.Item == 'F') {
      EXPECT_TRUE(HasColours(46, 20, 1, WhiteOnCyan)) << "the field's marker";
    }
    if (c.Item == 'R') {
      EXPECT_TRUE(HasColours(26, 20, 6, WhiteOnBlue)) << "the chosen option";
      EXPECT_TRUE(HasColours(34, 20, 4, WhiteOnCyan));
      EXPECT_TRUE(HasColours(41, 20, 7, WhiteOnCyan));
    } else {
      // Line entry waits at column 26 in white on cyan.
      EXPECT_EQ(P.Screen.CursorScreenColumn(), 26);
      EXPECT_EQ(P.Screen.CursorScreenRow(), 20);
      EXPECT_EQ(P.Screen.Foreground(), 15);
      EXPECT_EQ(P.Screen.Background(), 3);
    }
  }
}

TEST_F(DefaultsScreenTest, TypedValuesAreCutCapitalisedOrRefused) {
  struct Case {
    char Item;
    std::string Typed;
    std::string Want;  // the field, or the rate in decimal
  };
  const Case cases[] = {
      {'D', "c:\\dl\\a*.zip", "C:\\DL\\A*.ZIP"},
      {'D', "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRST"},
      {'D', "", "NONE"},
      {'D', "\xA0z?{}", "\xA0Z?{}"},
      {'F', "none", "NONE"},
      {'F', "", "NONE"},
      {'F', "send.lst", "SEND.LST"},
      {'B', "2400", "2400"},
      {'B', "000014400", "1440"},  // only the first 8 characters are taken
      {'B', "", "0"},
      {'B', " 12", "12"},
      {'B', "+7", "7"},
      {'B', "$1f", "31"},
      {'B', "$7FFF", "32767"},
      {'B', "32767", "32767"},
      {'B', "32768", "0"},
      {'B', "99999999", "0"},
      {'B', "$8000", "0"},
      {'B', "0", "0"},
      {'B', "-5", "0"},
      {'B', "12a", "0"},
      {'B', "1 2", "0"},
      {'B', "12 ", "0"},
  };
  for (const Case& c : cases) {
    WriteFile(PresentFile);
    EXPECT_EQ(RunToTheEnd(ToItem(c.Item) + Enter + Typed(c.Typed) + Enter + BackFrom(c.Item) + Enter + Typed("n")), -1);
    const std::string got = c.Item == 'D'   ? P.Settings.FileSpec.str()
                            : c.Item == 'F' ? P.Settings.SendListName.str()
                                            : std::to_string(P.Settings.CharsPerSecond);
    EXPECT_EQ(got, c.Want) << c.Item << " typed \"" << c.Typed << '"';
  }
}

TEST_F(DefaultsScreenTest, ClosingAnEditorBlanksTwentyColumnsAndHighlightsTheNewValue) {
  WriteFile(PresentFile);
  RunUntilKeysRunOut(ToItem('F') + Enter + Typed("a") + Enter);
  EXPECT_TRUE(HasText(41, 8, "A" + std::string(20, ' ')));
  EXPECT_TRUE(HasColours(41, 8, 1, BlackOnCyan));
  EXPECT_TRUE(HasColours(42, 8, 19, LightCyanOnBlack));
  EXPECT_TRUE(HasBackground(61, 8, 1, 0));
  for (int row = 18; row <= 23; ++row) {
    EXPECT_TRUE(HasText(19, row, std::string(61, ' '))) << row;
    EXPECT_TRUE(HasColours(19, row, 61, BlueOnBlue)) << row;
  }
  EXPECT_TRUE(HasText(80, 20, "\xBA")) << "the frame's column is not touched";
}

TEST_F(DefaultsScreenTest, ChooserOpensOnScreenAndWrapsBothWays) {
  struct Case {
    Script Keys;
    const char* Want;
  };
  const Case cases[] = {
      {{}, "SCREEN"},  // the file holds PRINTER
      {{Scan{Right}}, "FILE"},
      {{Scan{Right}, Scan{Right}}, "PRINTER"},
      {{Scan{Right}, Scan{Right}, Scan{Right}}, "SCREEN"},
      {{Scan{Left}}, "PRINTER"},
      {{Scan{Left}, Scan{Left}}, "FILE"},
      {{Scan{Left}, Scan{Left}, Scan{Left}}, "SCREEN"},
      {{'\x1b', 'p', Scan{Up}, Scan{Down}, Scan{Right}}, "FILE"},  // Esc and other keys are ignored
  };
  for (const Case& c : cases) {
    WriteFile(PresentFile);
    EXPECT_EQ(RunToTheEnd(ToItem('R') + Enter + c.Keys + Enter + BackFrom('R') + Enter + Typed("n")), -1);
    EXPECT_EQ(P.Settings.ReportLocation, c.Want) << c.Keys.size() << " keys";
  }
}

TEST_F(DefaultsScreenTest, ChooserRedrawsTheOptionLeftAndTheOptionReached) {
  WriteFile(PresentFile);
  RunUntilKeysRunOut(ToItem('R') + Enter + Script{Scan{Left}});
  EXPECT_TRUE(HasText(26, 20, "Screen  File   Printer"));
  EXPECT_TRUE(HasColours(26, 20, 6, WhiteOnCyan));
  EXPECT_TRUE(HasColours(34, 20, 4, WhiteOnCyan));
  EXPECT_TRUE(HasColours(41, 20, 7, WhiteOnBlue));
}

TEST_F(DefaultsScreenTest, SaveQuestionIsAskedWhenTheFileIsAbsent) {
  RunUntilKeysRunOut(Enter);
  EXPECT_TRUE(HasText(15, 18, "Write These Values As Default to Configuration File"));
  EXPECT_TRUE(HasColours(15, 18, 51, WhiteOnBlue));
  EXPECT_TRUE(
      HasPicture(24, 19, {"╔" + Rep("═", 24) + "╗ ", "║     (Y)es  or  (N)o    ║ ", "╚" + Rep("═", 24) + "╝ "}));
  EXPECT_TRUE(HasColours(30, 20, 16, WhiteOnCyan));
  EXPECT_FALSE(fs::exists("KELVANOR.CFG"));
}

TEST_F(DefaultsScreenTest, AnswersToTheSaveQuestion) {
  struct Case {
    const char* What;
    bool Present;
    Script Keys;
    bool Written;
  };
  const Case cases[] = {
      {"absent, y", false, Enter + Typed("y"), true},
      {"absent, Y after ignored keys", false, Enter + Script{'\x1b', 'x', '\r', Scan{Down}, 'Y'}, true},
      {"absent, N", false, Enter + Typed("N"), false},
      {"absent, n after Esc", false, Enter + Typed("\x1bn"), false},
      {"absent, Shift-F6 counts as Y", false, Enter + Script{Scan{89}}, true},
      {"present, the same value typed again, y", true,
       ToItem('D') + Enter + Typed("C:\\DL\\*.ZIP") + Enter + BackFrom('D') + Enter + Typed("y"), true},
  };
  for (const Case& c : cases) {
    fs::remove("KELVANOR.CFG");
    if (c.Present) WriteFile(PresentFile);
    EXPECT_EQ(RunToTheEnd(c.Keys), -1) << c.What;
    EXPECT_EQ(fs::exists("KELVANOR.CFG"), c.Present || c.Written) << c.What;
    if (c.Written) {
      EXPECT_EQ(ReadFile(), c.Present ? PresentFile : DefaultsFileBytes) << c.What;
    }
    EXPECT_TRUE(TitleFrameInBrowseMode()) << c.What << "\n" << DumpScreen(G());
  }
}

TEST_F(DefaultsScreenTest, NoQuestionWhenTheFileWasPresentAndNothingWasEdited) {
  WriteFile(PresentFile);
  ShowTitleFrame(P, TitleMode::Plain);
  Play(Enter + Typed("y"));
  EditDefaults(P);
  EXPECT_EQ(Keys.KeysLeft(), 1u) << "the 'y' is not read";
  EXPECT_EQ(ReadFile(), PresentFile);
  EXPECT_EQ(P.Settings.FileSpec, "C:\\DL\\*.ZIP");
  EXPECT_EQ(P.Settings.CharsPerSecond, 1440);
  EXPECT_TRUE(TitleFrameInBrowseMode()) << DumpScreen(G());
}

TEST_F(DefaultsScreenTest, EditedValuesAreSavedOnYes) {
  EXPECT_EQ(RunToTheEnd(ToItem('B') + Enter + Typed("14400") + Enter + BackFrom('B') + ToItem('R') + Enter +
                        Script{Scan{Right}} + Enter + BackFrom('R') + Enter + Typed("y")),
            -1);
  EXPECT_EQ(ReadFile(), "FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =FILE\r\nMYCPS   =14400\r\n");
}

TEST_F(DefaultsScreenTest, EscEndsTheProgramAndSavesNothing) {
  for (bool present : {true, false}) {
    fs::remove("KELVANOR.CFG");
    if (present) WriteFile(PresentFile);
    EXPECT_EQ(RunToTheEnd(ToItem('B') + Enter + Typed("9600") + Enter + Typed("\x1b")), 0) << present;
    EXPECT_EQ(P.Settings.CharsPerSecond, 9600);
    EXPECT_EQ(fs::exists("KELVANOR.CFG"), present);
    if (present) {
      EXPECT_EQ(ReadFile(), PresentFile);
    }
    EXPECT_TRUE(HasText(24, 1, "\x10 Welcome To Kelvanor v2.0 \x11")) << "the exit screen is drawn";
  }
}

}  // namespace
