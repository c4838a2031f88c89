// The values the defaults screen's editors leave, the report chooser's options and the save
// question's answers, run on scripted keys to the end of the stage.
#include <gtest/gtest.h>

#include <filesystem>

#include "defaults_fixture.h"
#include "support/screen_picture.h"

namespace fs = std::filesystem;

namespace {

// Runs the defaults stage to its end on complete key scripts and checks the settings, the file and
// the last screen. A script goes from "Continue" to an item, edits it, comes back, presses Enter
// and answers the save question. RunToTheEnd gives -1 when the stage returns and an exit code when
// the program ends, and it expects every key to be read. A final "n" or "y" in the script
// therefore also proves that the question was asked.
TEST_F(DefaultsScreenTest, TypedValuesAreCutCapitalisedOrRefused) {
  struct Case {
    char Item;
    std::string Typed;
    std::string Want;  // the field, or the rate in decimal
  };
  // Typed rates follow stricter rules than those in the file: a minus sign gives 0. "000014400" is
  // cut to "00001440", which is 1440, and "$8000" is 32768, one above the largest rate, so it
  // gives 0. Only the letters a to z are capitalised; the character \xA0 stays as it is.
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

// The options run SCREEN, FILE, PRINTER in a ring. Left followed by Enter picks PRINTER, the value
// already in the file, and the question still comes: confirming counts as an edit even when
// nothing changes.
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
    // Clears what the case before may have left; removing a file that is not there is no error.
    fs::remove("KELVANOR.CFG");
    if (c.Present) WriteFile(PresentFile);
    EXPECT_EQ(RunToTheEnd(c.Keys), -1) << c.What;
    EXPECT_EQ(fs::exists("KELVANOR.CFG"), c.Present || c.Written) << c.What;
    if (c.Written) {
      // The case with a file present types the old value again, so the saved bytes equal
      // PresentFile.
      EXPECT_EQ(ReadFile(), c.Present ? PresentFile : DefaultsFileBytes) << c.What;
    }
    EXPECT_TRUE(picture::SameScreen(G(), picture::TitleFrameWithKeyHelp())) << c.What;
  }
}

TEST_F(DefaultsScreenTest, NoQuestionWhenTheFileWasPresentAndNothingWasEdited) {
  WriteFile(PresentFile);
  ShowTitleFrame(P, TitleMode::Plain);
  // Played by hand because RunToTheEnd would fail on the 'y' that has to stay unread.
  Play(Enter + Typed("y"));
  EditDefaults(P);
  EXPECT_EQ(Keys.KeysLeft(), 1u) << "the 'y' is not read";
  EXPECT_EQ(ReadFile(), PresentFile);
  EXPECT_EQ(P.Settings.FileSpec, "C:\\DL\\*.ZIP");
  EXPECT_EQ(P.Settings.CharsPerSecond, 1440);
  EXPECT_TRUE(picture::SameScreen(G(), picture::TitleFrameWithKeyHelp()));
}

// With no file the edits start from the built-in values, so the two unedited lines are saved as
// "*.*" and "FILES.LST".
TEST_F(DefaultsScreenTest, EditedValuesAreSavedOnYes) {
  EXPECT_EQ(RunToTheEnd(ToItem('B') + Enter + Typed("14400") + Enter + BackFrom('B') + ToItem('R') + Enter +
                        Script{Scan{Right}} + Enter + BackFrom('R') + Enter + Typed("y")),
            -1);
  EXPECT_EQ(ReadFile(), "FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =FILE\r\nMYCPS   =14400\r\n");
}

// Esc is pressed in the item list, where it ends the program with code 0; at the save question it
// is ignored. The new rate is already in Settings by then, but no question is asked and the disk
// stays as it was, with or without a file.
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
    EXPECT_TRUE(picture::SameScreen(G(), picture::ExitScreen())) << "the exit screen is drawn";
  }
}

}  // namespace
