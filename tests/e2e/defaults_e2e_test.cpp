// The defaults screen on a real terminal: values edited and saved in one run, read back in the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/tmux_session.h"

namespace fs = std::filesystem;

namespace {
using e2e::TmuxSession;

// Terminal colour codes: 30 to 37 and 90 to 97 set the foreground, normal and bright, and 40 to 47
// the background.
constexpr int BlackFg = 30, CyanBg = 46, LightCyanFg = 96, BlackBg = 40, WhiteFg = 97, BlueBg = 44;

// A macro, because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the test running.
#define SKIP_WITHOUT_TMUX() \
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// Black on cyan marks the selected value; the same value unselected is light cyan on black.
bool Highlighted(const TmuxSession& t, int row, const std::string& value) {
  return t.Screen().Has(41, row, value, BlackFg, CyanBg);
}

// From the about screen to the opened defaults screen.
void OpenDefaults(TmuxSession& t) {
  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  // The selection starts on Continue in row 14, and the test counts its Up and Down keys from
  // there.
  ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 14, "Continue"); })) << t.Screen().Dump();
}

TEST(DefaultsE2eTest, EditedValuesAreSavedAndShownByTheNextRun) {
  SKIP_WITHOUT_TMUX();
  // The exact bytes the first run must write, and the file the second run starts from.
  const std::string saved = "FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =FILE\r\nMYCPS   =14400\r\n";
  {
    TmuxSession t(80, 25);
    OpenDefaults(t);
    const e2e::Capture opened = t.Screen();
    EXPECT_TRUE(opened.Has(16, 6, "     Default File Spec:  *.*", LightCyanFg, BlackBg));
    EXPECT_TRUE(opened.Has(41, 10, "SCREEN", LightCyanFg, BlackBg));
    EXPECT_TRUE(opened.Has(41, 12, "234", LightCyanFg, BlackBg));

    t.Keys("Up");
    // Each key waits for its effect on the screen before the next is sent, so no key reaches a
    // screen that isn't ready for it.
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 12, "234"); })) << t.Screen().Dump();
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitForText(18, "Enter New Characters Per Second Rate")) << t.Screen().Dump();
    // With -l, tmux sends the text as literal characters and doesn't look it up as a key name.
    t.Keys("-l 14400");
    ASSERT_TRUE(t.WaitForText(20, "14400")) << t.Screen().Dump();  // the echo
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 12, "14400"); })) << t.Screen().Dump();

    t.Keys("Up");
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 10, "SCREEN"); })) << t.Screen().Dump();
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitForText(18, "Please Choose a Report Location")) << t.Screen().Dump();
    // The choice opens on the current value, SCREEN; white on blue marks the chosen item and white
    // on cyan the other.
    EXPECT_TRUE(t.Screen().Has(26, 20, "Screen", WhiteFg, BlueBg));
    t.Keys("Right");
    ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Has(34, 20, "File", WhiteFg, BlueBg); })) << t.Screen().Dump();
    EXPECT_TRUE(t.Screen().Has(26, 20, "Screen", WhiteFg, CyanBg));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 10, "FILE"); })) << t.Screen().Dump();
    // SCREEN filled columns 41 to 46 and FILE covers only 41 to 44, so blanks from column 45 show
    // that the last two letters were erased.
    EXPECT_TRUE(t.Screen().Has(45, 10, std::string(16, ' '), LightCyanFg, BlackBg)) << "the old value is gone";

    t.Keys("Down");
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 12, "14400"); })) << t.Screen().Dump();
    t.Keys("Down");
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 14, "Continue"); })) << t.Screen().Dump();
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitForText(18, "Write These Values As Default to Configuration File")) << t.Screen().Dump();
    // Nothing may be written until the question is answered.
    EXPECT_FALSE(fs::exists(t.Dir / "cwd" / "KELVANOR.CFG"));
    t.Keys("y");
    // Waiting for the full contents, not just for the file to exist, allows for a look at it while
    // it is still being written.
    ASSERT_TRUE(t.WaitFor([&] { return e2e::ReadFile(t.Dir / "cwd" / "KELVANOR.CFG") == saved; }))
        << '"' << e2e::ReadFile(t.Dir / "cwd" / "KELVANOR.CFG") << '"';
  }
  {
    TmuxSession t(80, 25);
    std::ofstream(t.Dir / "cwd" / "KELVANOR.CFG", std::ios::binary) << saved;
    const fs::path file = t.Dir / "cwd" / "KELVANOR.CFG";
    // Contents alone can't reveal a rewrite with the same bytes; the modification time can.
    const auto written = fs::last_write_time(file);
    OpenDefaults(t);
    const e2e::Capture opened = t.Screen();
    EXPECT_TRUE(opened.Has(41, 6, "*.*", LightCyanFg, BlackBg));
    EXPECT_TRUE(opened.Has(41, 8, "FILES.LST", LightCyanFg, BlackBg));
    EXPECT_TRUE(opened.Has(41, 10, "FILE", LightCyanFg, BlackBg));
    EXPECT_TRUE(opened.Has(41, 12, "14400", LightCyanFg, BlackBg)) << "five digits read back whole";
    t.Keys("Enter");
    // Without a question the next screen replaces this one; a question would wait for its answer here.
    ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Row(3).find("Your Defaults") == std::string::npos; }))
        << t.Screen().Dump();
    EXPECT_EQ(t.Screen().Row(18).find("Write These Values"), std::string::npos);
    EXPECT_EQ(e2e::ReadFile(file), saved);
    EXPECT_EQ(fs::last_write_time(file), written);
  }
}

}  // namespace
