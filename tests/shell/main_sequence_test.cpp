// The main sequence on the scripted backend: which stages run for which Settings.
#include "shell/main_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/screen_test.h"
#include "support/test_catalogue.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a temporary directory of its own, since the program finds its settings, its
// files and its output by relative name.
class MainSequenceTest : public ScreenTest {
 protected:
  InTempDirectory Dir{"sequence"};
  int Run() {
    return ExitCodeOf([&] { RunProgram(P); });
  }
  // Keys are padded to eight characters before the equals sign. A test that does not call this
  // starts with no settings file.
  static void Config(const std::string& spec, const std::string& list, const std::string& where) {
    WriteBytes("KELVANOR.CFG",
               "FILESPEC=" + spec + "\r\nTAGFILE =" + list + "\r\nREPLOC  =" + where + "\r\nMYCPS   =234\r\n");
  }
};

TEST_F(MainSequenceTest, EscOnTheDefaultsScreenEndsBeforeAnySearch) {
  Keys.Type("x");
  Keys.PressCode(27);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Keys.Tones.empty()) << "no search, so no no-files dialog";
  // Column 25 of row 1 holds this text on the about screen, not on the title frame, so Esc ended
  // through the exit screen.
  EXPECT_TRUE(HasText(25, 1, " Welcome To Kelvanor v2.0 "));
  EXPECT_FALSE(fs::exists("KELVANOR.CFG"));
}

TEST_F(MainSequenceTest, LowerCaseReportLocationRunsNoReportButTheSendList) {
  Config("*.DAT", "LIST.TXT", "screen");
  WriteBytes("one.dat", "12345");
  Keys.Type("x\r");  // start screen; Continue (the file was present and nothing edited: no question)
  Keys.Type(" ");    // tag the only file
  Keys.PressCode(27);
  EXPECT_EQ(Run(), 0);  // no key was left for a report to wait on
  EXPECT_EQ(Keys.KeysLeft(), 0u);
  EXPECT_EQ(FileBytes("LIST.TXT"), "one.dat     \r\n");
  EXPECT_FALSE(fs::exists("SENDTIME.TXT"));
  EXPECT_EQ(P.TaggedCount, 1);
  EXPECT_EQ(P.TaggedBytes, 5);
}

TEST_F(MainSequenceTest, SendListNamedNoneWritesNothingAndLeavesAFileCalledNone) {
  Config("*.DAT", "NONE", "FILE");
  WriteBytes("one.dat", "12345");
  // A file of that name is there beforehand, so a list written to it would show as changed bytes.
  // SENDTIME.TXT proves that the run went on past tagging to the report.
  WriteBytes("NONE", "keep");
  Keys.Type("x\r ");
  Keys.PressCode(27);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("NONE"), "keep");
  EXPECT_TRUE(fs::exists("SENDTIME.TXT"));
}

TEST_F(MainSequenceTest, FileSpecNoneInLowerCaseIsSearchedForAndExitLeavesABlackScreen) {
  Config("none", "FILES.LST", "SCREEN");
  WriteBytes("one.dat", "12345");
  Keys.Type("x\r");
  Keys.PressScan(77);  // Right: Exit
  Keys.PressCode(13);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(P.SearchSpec, "none");
  EXPECT_EQ(Keys.Tones, std::vector<unsigned>{700});
  EXPECT_TRUE(HasText(1, 1, std::string(80, ' ')));
  EXPECT_TRUE(HasColours(1, 1, 80, {15, 0}));
  EXPECT_TRUE(HasColours(1, 25, 80, {15, 0}));
  EXPECT_FALSE(fs::exists("FILES.LST"));
}

TEST_F(MainSequenceTest, TheWholeProgramRunsTwiceInOneProcess) {
  Config("*.DAT", "FILES.LST", "SCREEN");
  WriteBytes("a.dat", "123");
  for (int run = 0; run < 2; ++run) {
    // A backend and a Program of its own for each run, so that what the first run leaves can reach
    // the second through process-wide state or the files alone.
    ScriptedBackend keys;
    Program p(keys);
    keys.Type("x\r");  // start screen; Continue
    keys.Type(" ");
    keys.PressCode(27);
    keys.Type("x");  // the screen report's continue prompt
    int code = -1;
    try {
      RunProgram(p);
    } catch (const ProgramExit& end) {
      code = end.Code;
    }
    EXPECT_EQ(code, 0) << run << "\n" << DumpScreen(p.Screen.Screen());
    EXPECT_EQ(keys.KeysLeft(), 0u) << run;
    // The list of the first run is still there in the second; a single line shows that it is
    // replaced, not added to.
    EXPECT_EQ(FileBytes("FILES.LST"), "a.dat       \r\n") << run;
  }
}

}  // namespace
