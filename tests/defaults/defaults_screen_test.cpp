// The "Your Defaults" screen and its editors as whole pictures, at the moments that matter.
#include <gtest/gtest.h>

#include "defaults_fixture.h"
#include "defaults_pictures.h"
#include "support/screen_picture.h"

namespace {

using picture::Overlay;
using picture::SameScreen;
// Compares the whole screen with stored pictures at the points where the defaults stage waits for
// a key. A test plays a script that ends early; EditDefaults then throws ScriptExhausted when it
// asks for one key more, and the grid stays as it was at that moment. Expected screens are built
// in layers: HighlightOn gives the opened screen with one item highlighted, and Overlay replaces
// only the rows that a smaller picture lists. A picture holds its rows as text, followed by colour
// runs for them. Layers must be applied from the bottom up, since a later one covers the earlier.
const Colours LightCyanOnBlack{11, 0}, BlackOnCyan{0, 3};

// The values of the five items from the top, as PresentFile gives them.
constexpr std::pair<int, std::string_view> ItemValues[] = {
    {6, "C:\\DL\\*.ZIP"}, {8, "FILES.LST"}, {10, "PRINTER"}, {12, "1440"}, {14, "Continue"}};

// The opened screen with the highlight on the item of that row instead.
Grid HighlightOn(int row) {
  Grid grid = picture::Parse(OpenedPicture);
  // Repaints all five values, not just one, because the opened picture already has its highlight
  // on "Continue". A highlight is as long as its value: on row 6 the 11 characters of
  // "C:\DL\*.ZIP" cover columns 41 to 51. The values must match PresentFile, so this grid fits
  // only runs that load that file.
  for (const auto& [itemRow, value] : ItemValues) {
    picture::Recolour(grid, 41, itemRow, static_cast<int>(value.size()),
                      itemRow == row ? BlackOnCyan : LightCyanOnBlack);
  }
  return grid;
}

// With no keys in the script the stage stops at its first wait, with "Continue" on row 14
// highlighted.
TEST_F(DefaultsScreenTest, OpenedScreen) {
  WriteFile(PresentFile);
  RunUntilKeysRunOut({});
  EXPECT_TRUE(SameScreen(G(), OpenedPicture));
}

// The items form a ring over rows 6, 8, 10, 12 and 14 that is entered at 14, so five Downs come
// back to it. Left, Right and ordinary characters leave the highlight where it is.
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
  // The file is written once for all cases, because no script here presses Enter and so none can
  // change a value or save. Every case starts the stage again from the title frame.
  for (const Case& c : cases) {
    RunUntilKeysRunOut(c.Keys);
    EXPECT_TRUE(SameScreen(G(), HighlightOn(c.Row))) << c.Keys.size() << " keys";
  }
}

// Rows 17 to 23 of each editor's prompt panel over its highlighted item.
constexpr std::string_view FileSpecEditor = R"(
17 |║                                                                              ║|
18 |║                  Enter Default FileSpec (20 Position)                        ║|
19 |║                      ╔════════════════════════╗                              ║|
20 |║                      ║                     ◄  ║                              ║|
21 |║                      ╚════════════════════════╝                              ║|
22 |║                                                                              ║|
23 |║                                                                              ║|
row 17: 1-13 15/1 14-66 15/4 67-80 15/1
row 18: 1-80 15/1
row 19: 1-23 15/1 24-49 15/3 50-50 0/3 51-80 15/1
row 20: 1-23 15/1 24-24 15/3 25-45 0/3 46-46 15/3 47-48 0/3 49-49 15/3 50-50 0/3 51-80 15/1
row 21: 1-23 15/1 24-49 15/3 50-50 0/3 51-53 0/0 54-80 15/1
row 22: 1-26 15/1 27-53 0/0 54-80 15/1
row 23: 1-80 15/1
)";
// Differs from the file specification's panel in its caption and in the hint on row 23. A colour
// run such as "25-45 0/3" gives the columns, then foreground and background. Entry starts at
// column 26, so the arrow in column 46 stands just after the 20 positions.
constexpr std::string_view SendListEditor = R"(
17 |║                                                                              ║|
18 |║                 Enter Send List FileName (20 Position)                       ║|
19 |║                      ╔════════════════════════╗                              ║|
20 |║                      ║                     ◄  ║                              ║|
21 |║                      ╚════════════════════════╝                              ║|
22 |║                                                                              ║|
23 |║                      Or <Enter> For No Send List                             ║|
row 17: 1-13 15/1 14-66 15/4 67-80 15/1
row 18: 1-80 15/1
row 19: 1-23 15/1 24-49 15/3 50-50 0/3 51-80 15/1
row 20: 1-23 15/1 24-24 15/3 25-45 0/3 46-46 15/3 47-48 0/3 49-49 15/3 50-50 0/3 51-80 15/1
row 21: 1-23 15/1 24-49 15/3 50-50 0/3 51-53 0/0 54-80 15/1
row 22: 1-26 15/1 27-53 0/0 54-80 15/1
row 23: 1-80 15/1
)";
// No arrow marks the end of the entry here, so columns 25 to 48 of row 20 are one unbroken run.
constexpr std::string_view RateEditor = R"(
17 |║                                                                              ║|
18 |║                  Enter New Characters Per Second Rate                        ║|
19 |║                      ╔════════════════════════╗                              ║|
20 |║                      ║                        ║                              ║|
21 |║                      ╚════════════════════════╝                              ║|
22 |║                                                                              ║|
23 |║                                                                              ║|
row 17: 1-13 15/1 14-66 15/4 67-80 15/1
row 18: 1-80 15/1
row 19: 1-23 15/1 24-49 15/3 50-50 0/3 51-80 15/1
row 20: 1-23 15/1 24-24 15/3 25-48 0/3 49-49 15/3 50-50 0/3 51-80 15/1
row 21: 1-23 15/1 24-49 15/3 50-50 0/3 51-53 0/0 54-80 15/1
row 22: 1-26 15/1 27-53 0/0 54-80 15/1
row 23: 1-80 15/1
)";
// The chosen option is the one in 15/1, here "Screen" in columns 26 to 31; the other two are in
// 15/3. It opens this way although PresentFile holds PRINTER.
constexpr std::string_view ReportChooser = R"(
17 |║                                                                              ║|
18 |║                    Please Choose a Report Location                           ║|
19 |║                      ╔════════════════════════╗                              ║|
20 |║                      ║ Screen  File   Printer ║                              ║|
21 |║                      ╚════════════════════════╝                              ║|
22 |║                                                                              ║|
23 |║                                                                              ║|
row 17: 1-13 15/1 14-66 15/4 67-80 15/1
row 18: 1-80 15/1
row 19: 1-23 15/1 24-49 15/3 50-50 0/3 51-80 15/1
row 20: 1-23 15/1 24-24 15/3 25-25 0/3 26-31 15/1 32-33 0/3 34-37 15/3 38-40 0/3 41-47 15/3 48-48 0/3 49-49 15/3 50-50 0/3 51-80 15/1
row 21: 1-23 15/1 24-49 15/3 50-50 0/3 51-53 0/0 54-80 15/1
row 22: 1-26 15/1 27-53 0/0 54-80 15/1
row 23: 1-80 15/1
)";

// Opening a panel leaves the item's highlight in place above it, which is why the expected screen
// puts the panel over HighlightOn for that row.
TEST_F(DefaultsScreenTest, EachEditorOpensItsPromptPanel) {
  WriteFile(PresentFile);
  struct Case {
    char Item;
    int Row;
    std::string_view Panel;
  };
  const Case cases[] = {
      {'D', 6, FileSpecEditor}, {'F', 8, SendListEditor}, {'B', 12, RateEditor}, {'R', 10, ReportChooser}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    // Enter is the last key, so the script runs out while the editor waits for its first one.
    RunUntilKeysRunOut(ToItem(c.Item) + Enter);
    EXPECT_TRUE(SameScreen(G(), Overlay(HighlightOn(c.Row), c.Panel)));
    // The report chooser has no line entry, so the cursor and the current colours are checked only
    // for the other three.
    if (c.Item != 'R') {
      // Line entry waits at column 26 in white on cyan.
      EXPECT_EQ(P.Screen.CursorScreenColumn(), 26);
      EXPECT_EQ(P.Screen.CursorScreenRow(), 20);
      EXPECT_EQ(P.Screen.Foreground(), 15);
      EXPECT_EQ(P.Screen.Background(), 3);
    }
  }
}

// "a" typed for the send list: its old value blanked over 20 columns, the prompt rows blue.
constexpr std::string_view SendListClosed = R"(
 8 |║         ║    FileName For Send List:  A                    ║                 ║|
row 8: 1-10 15/1 11-15 15/0 16-39 11/0 40-40 15/0 41-41 0/3 42-60 11/0 61-63 15/0 64-66 15/4 67-80 15/1
17 |║                                                                              ║|
18 |║                                                                              ║|
19 |║                                                                              ║|
20 |║                                                                              ║|
21 |║                                                                              ║|
22 |║                                                                              ║|
23 |║                                                                              ║|
row 17: 1-13 15/1 14-66 15/4 67-80 15/1
row 18: 1-18 15/1 19-79 1/1 80-80 15/1
row 19: 1-18 15/1 19-79 1/1 80-80 15/1
row 20: 1-18 15/1 19-79 1/1 80-80 15/1
row 21: 1-18 15/1 19-79 1/1 80-80 15/1
row 22: 1-18 15/1 19-79 1/1 80-80 15/1
row 23: 1-18 15/1 19-79 1/1 80-80 15/1
)";

// The old value "FILES.LST" has nine characters and the new one, "A", has one. The picture of row
// 8 therefore shrinks the highlight to column 41 and shows columns 42 to 60 blank, 20 columns in
// all. The highlight stays on the edited item and does not return to "Continue".
TEST_F(DefaultsScreenTest, ClosingAnEditorBlanksTwentyColumnsAndHighlightsTheNewValue) {
  WriteFile(PresentFile);
  RunUntilKeysRunOut(ToItem('F') + Enter + Typed("a") + Enter);
  EXPECT_TRUE(SameScreen(G(), Overlay(HighlightOn(8), SendListClosed)));
}

// Left from "Screen": "Printer" chosen, "Screen" back in white on cyan.
constexpr std::string_view ChooserOnPrinter = R"(
20 |║                      ║ Screen  File   Printer ║                              ║|
row 20: 1-23 15/1 24-24 15/3 25-25 0/3 26-31 15/3 32-33 0/3 34-37 15/3 38-40 0/3 41-47 15/1 48-48 0/3 49-49 15/3 50-50 0/3 51-80 15/1
)";

// Left from the first option wraps round to the last. Only row 20 differs from the chooser as it
// opened, so that row is laid on last; in the other order the chooser's own row 20 would cover it.
TEST_F(DefaultsScreenTest, ChooserRedrawsTheOptionLeftAndTheOptionReached) {
  WriteFile(PresentFile);
  RunUntilKeysRunOut(ToItem('R') + Enter + Script{Scan{Left}});
  EXPECT_TRUE(SameScreen(G(), Overlay(Overlay(HighlightOn(10), ReportChooser), ChooserOnPrinter)));
}

// Enter on "Continue" is enough to bring up the question when no file was found, even with nothing
// edited. The run stops before an answer, so no file may exist yet.
TEST_F(DefaultsScreenTest, SaveQuestionIsAskedWhenTheFileIsAbsent) {
  RunUntilKeysRunOut(Enter);
  EXPECT_TRUE(SameScreen(G(), Overlay(picture::Parse(OpenedPicture), SaveQuestionOnBuiltInValues)));
  EXPECT_FALSE(std::filesystem::exists("KELVANOR.CFG"));
}

}  // namespace
