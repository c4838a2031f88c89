// The built program on a real terminal (tmux, 80 x 25): what a person sees and what the terminal
// is left in after each way the program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/directory_order.h"
#include "support/temp_directory.h"
#include "support/tmux_session.h"

namespace {
namespace fs = std::filesystem;
using e2e::TmuxSession;

constexpr int Black = 40, Blue = 44, Grey = 47, White = 97, LightBlue = 94;

#define SKIP_WITHOUT_TMUX() \
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// The about screen as a person sees it, cell by cell where it matters.
void ExpectAboutScreen(const e2e::Capture& s, bool withPrompt) {
  EXPECT_TRUE(s.Has(1, 1, "  ", 0, Black));
  EXPECT_TRUE(s.Has(3, 1, "\xb0\xb0", LightBlue, Blue));
  EXPECT_TRUE(s.Has(24, 1, "\x10 Welcome To Kelvanor v2.0 \x11", White, Black));
  EXPECT_TRUE(s.Has(77, 22, "\xb0", LightBlue, Blue));
  EXPECT_TRUE(s.Has(7, 3, "\xc9\xcd", White, Blue));
  EXPECT_TRUE(s.Has(66, 19, "\xbc ", White, Blue));
  EXPECT_TRUE(s.Has(68, 5, "   ", 0, Grey));   // the shadow's strip
  EXPECT_TRUE(s.Has(10, 20, "   ", 0, Grey));  // and its bottom row
  EXPECT_TRUE(s.Has(9, 5, "   This Program was developed for the Massive, Modem ", White, Blue));
  EXPECT_TRUE(s.Has(9, 10, "    Your Buck.", White, Blue));
  if (withPrompt) {
    EXPECT_TRUE(s.Has(26, 24, "<Press Any Key to Continue>", White, Blue));
  } else {
    EXPECT_EQ(s.Row(24).find("Press"), std::string::npos) << s.Dump();
  }
}

TEST(TerminalE2eTest, AboutScreenKeyAndExitScreen) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(80, 25);
  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  ExpectAboutScreen(t.Screen(), true);
  EXPECT_EQ(t.Cursor(), std::make_pair(53, 24));

  t.Keys("Escape");  // a lone Esc, told from the start of a sequence by the wait
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  t.Keys("Escape");  // Esc on the defaults screen ends the run through the exit screen
  ASSERT_EQ(t.WaitForExit(), 0) << t.Screen().Dump();
  // The exit screen stays, without the prompt, the cursor where the program left it.
  ExpectAboutScreen(t.Screen(), false);
  EXPECT_EQ(t.Cursor(), std::make_pair(26, 24));
  EXPECT_EQ(t.After(), t.Before());
}

TEST(TerminalE2eTest, CtrlCAtTheStartScreenEchoesAndEndsWith255) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(80, 25);
  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("C-c");
  ASSERT_EQ(t.WaitForExit(), 255) << t.Screen().Dump();
  EXPECT_TRUE(t.Screen().Has(26, 24, "<Press Any Key to Continue>^C", White, Blue));
  EXPECT_EQ(t.Cursor(), std::make_pair(1, 25));
  EXPECT_EQ(t.After(), t.Before());
}

TEST(TerminalE2eTest, SignalsFromOtherProcessesEndItAndRestoreTheTerminal) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    int Signal;
    int ExitCode;
  };
  // SIGTERM and SIGHUP end it by that signal; SIGINT is the break key.
  for (const Case c : {Case{SIGTERM, 128 + SIGTERM}, Case{SIGHUP, 128 + SIGHUP}, Case{SIGINT, 255}}) {
    TmuxSession t(80, 25);
    t.Run(KELVANOR_BINARY);
    ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
    ASSERT_EQ(::kill(t.ProgramPid(), c.Signal), 0);
    ASSERT_EQ(t.WaitForExit(), c.ExitCode) << "signal " << c.Signal;
    EXPECT_EQ(t.After(), t.Before()) << "signal " << c.Signal;
    ExpectAboutScreen(t.Screen(), true);  // nothing cleared
  }
}

TEST(TerminalE2eTest, StoppedFromOutsideItHandsBackTheTerminalAndTakesItAgainOnContinuing) {
  SKIP_WITHOUT_TMUX();
  // A shell with job control, so that the stop is not discarded as it is for an orphaned group.
  TmuxSession t(80, 25);
  const fs::path cwd = t.Dir / "cwd";
  t.Tmux("respawn-pane -k -t e2e -c " + e2e::Quote(cwd.string()) +
         " 'env -i PATH=/usr/bin:/bin bash --norc --noprofile -i'");
  ASSERT_TRUE(t.WaitFor([&] {
    return t.Screen().Row(1).find('$') != std::string::npos || t.Screen().Row(1).find('#') != std::string::npos;
  })) << t.Screen().Dump();
  t.Tmux("send-keys -t e2e " + e2e::Quote(std::string(KELVANOR_BINARY) + "; echo rc=$? > rc") + " Enter");
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  const std::string pid = e2e::Shell("pgrep -n -f " + e2e::Quote(std::string("^") + KELVANOR_BINARY + "$"));
  ASSERT_FALSE(pid.empty());
  const std::string state = "ps -o stat= -p " + pid.substr(0, pid.find('\n'));
  ASSERT_EQ(::kill(std::stoi(pid), SIGTSTP), 0);
  ASSERT_TRUE(t.WaitFor([&] { return e2e::Shell(state).find('T') != std::string::npos; })) << "stopped";
  // The shell has the terminal back and reads a line in its own (canonical, echoing) way.
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Dump().find("Stopped") != std::string::npos; })) << t.Screen().Dump();
  t.Tmux("send-keys -t e2e " + e2e::Quote("fg; echo rc=$? > rc.fg") + " Enter");
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << "drawn again\n" << t.Screen().Dump();
  t.Keys("x");  // one key, no Enter: raw mode is back
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor([&] { return fs::exists(cwd / "rc.fg"); })) << t.Screen().Dump();
  EXPECT_EQ(e2e::ReadFile(cwd / "rc"), "rc=148\n") << "the shell saw it stop";
  EXPECT_EQ(e2e::ReadFile(cwd / "rc.fg"), "rc=0\n");
}

TEST(TerminalE2eTest, SmallWindowShowsANoticeUntilItIsLargeEnough) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(70, 20);
  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(1, "80 x 25 (now 70 x 20)")) << t.Screen().Dump();
  EXPECT_EQ(t.Screen().Row(2).find_first_not_of(' '), std::string::npos) << t.Screen().Dump();
  t.Tmux("resize-window -t e2e -x 80 -y 25");
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  ExpectAboutScreen(t.Screen(), true);
  t.Keys("x");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  t.Keys("Escape");
  ASSERT_EQ(t.WaitForExit(), 0);
  EXPECT_EQ(t.After(), t.Before());
}

// Keys typed while the request for a larger window stands in place of the screen act on nothing:
// once the window is large enough, the about screen is still waiting for its key.
TEST(TerminalE2eTest, KeysTypedWhileTheNoticeShowsAreDropped) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(80, 24);
  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(1, "80 x 25 (now 80 x 24)")) << t.Screen().Dump();
  for (const char* key : {"Down", "Enter", "Escape", "x", "Escape"}) t.Keys(key);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // read and dropped meanwhile
  t.Tmux("resize-window -t e2e -x 80 -y 25");
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  ExpectAboutScreen(t.Screen(), true);
  EXPECT_FALSE(fs::exists(t.Dir / "code")) << "the run went on behind the notice";
  t.Keys("x");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  t.Keys("Escape");
  ASSERT_EQ(t.WaitForExit(), 0);
  EXPECT_EQ(t.After(), t.Before());
}

// A crash signal at the defaults screen: the terminal's modes are back as they were and the
// program died of that signal (a parent that tells a death by signal from an exit code reports).
TEST(TerminalE2eTest, AbortAtTheDefaultsScreenRestoresTheModesAndDiesOfIt) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(80, 25);
  std::ofstream(t.Dir / "abort.sh")
      << "cd cwd\n"
         "stty -g > ../before\n"
         "perl -e 'my $pid = fork; if (!$pid) { open my $f, \">\", \"../pid\"; print $f \"$$\\n\"; close $f;"
         " exec {$ARGV[0]} @ARGV; exit 127 } waitpid($pid, 0); open my $d, \">\", \"../death\";"
         " print $d (($? & 127) ? \"signal \" . ($? & 127) : \"exit \" . ($? >> 8)), \"\\n\"' "
      << e2e::Quote(KELVANOR_BINARY)
      << "\n"
         "stty -g > ../after\n"
         "touch ../code\n";
  t.Tmux("respawn-pane -k -t e2e -c " + e2e::Quote(t.Dir.string()) + " 'sh abort.sh'");
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  ASSERT_EQ(::kill(t.ProgramPid(), SIGABRT), 0);
  ASSERT_TRUE(t.WaitFor([&] { return fs::exists(t.Dir / "code"); })) << t.Screen().Dump();
  EXPECT_EQ(e2e::ReadFile(t.Dir / "death"), "signal " + std::to_string(SIGABRT) + "\n");
  EXPECT_EQ(t.After(), t.Before());
  EXPECT_TRUE(t.Screen().Has(16, 6, "     Default File Spec:  *.*", 96, Black)) << "nothing cleared";
}

// Modified keys as tmux sends them reach the program as the PC's codes: Alt-Enter (0, 28) and
// Ctrl-Up (0, 141) do nothing on the defaults screen; Shift-F6 (0, 89) counts as "Y" at the save
// question.
TEST(TerminalE2eTest, ModifiedKeysGiveTheirOwnCodes) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(80, 25);
  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  const auto highlighted = [&t](int row, const std::string& value) { return t.Screen().Has(41, row, value, 30, 46); };
  ASSERT_TRUE(t.WaitFor([&] { return highlighted(14, "Continue"); })) << t.Screen().Dump();
  t.Keys("M-Enter");
  t.Keys("C-Up");
  t.Keys("Up");  // one row up from Continue, had the keys before it done nothing
  ASSERT_TRUE(t.WaitFor([&] { return highlighted(12, "234"); })) << t.Screen().Dump();
  EXPECT_FALSE(fs::exists(t.Dir / "code")) << "Alt-Enter ended the run";
  t.Keys("Down");
  ASSERT_TRUE(t.WaitFor([&] { return highlighted(14, "Continue"); })) << t.Screen().Dump();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForText(18, "Write These Values As Default to Configuration File")) << t.Screen().Dump();
  t.Keys("S-F6");
  ASSERT_TRUE(t.WaitFor([&] { return fs::exists(t.Dir / "cwd" / "KELVANOR.CFG"); })) << t.Screen().Dump();
  EXPECT_EQ(e2e::ReadFile(t.Dir / "cwd" / "KELVANOR.CFG"),
            "FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =SCREEN\r\nMYCPS   =234\r\n");
}

// The browser scrolled through a list of varied names looks exactly as the same state drawn whole
// after a resize: the band the terminal moved, and the cells around it, are right.
TEST(TerminalE2eTest, ScrolledBrowserLooksAsWhenDrawnWhole) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(80, 25);
  const fs::path cwd = t.Dir / "cwd";
  std::uint64_t state = 7;
  for (int k = 0; k < 40; ++k) {
    std::string name;
    for (int i = 0; i < 12; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      name += i == 8 ? '.' : "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(state >> 33) % (i > 8 ? 26 : 36)];
    }
    std::ofstream(cwd / name) << std::string(100 + 977 * k, 'x');
  }
  const std::vector<std::string> order = DirectoryOrder(cwd);
  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("x");
  t.Keys("Enter");
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Row(9).find(order[0]) != std::string::npos; })) << t.Screen().Dump();
  for (int i = 0; i < 25; ++i) t.Keys("Down");
  for (int i = 0; i < 14; ++i) t.Keys("Up");
  // The bar on the first list row, on the twelfth entry.
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Has(23, 9, order[11], 30, Grey); })) << t.Screen().Dump();
  const e2e::Capture scrolled = t.Screen();
  t.Tmux("resize-window -t e2e -x 81 -y 25");
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Row(1).size() > 80 || t.Screen().Has(23, 9, order[11], 30, Grey); }));
  t.Tmux("resize-window -t e2e -x 80 -y 25");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the whole redraws have come
  const e2e::Capture whole = t.Screen();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const e2e::SeenCell a = scrolled.At(column, row), b = whole.At(column, row);
      ASSERT_TRUE(a.Glyph == b.Glyph && a.Bg == b.Bg && (a.Glyph == " " || a.Fg == b.Fg))
          << "cell " << column << "," << row << ": scrolled \"" << a.Glyph << "\" " << a.Fg << "/" << a.Bg
          << ", drawn whole \"" << b.Glyph << "\" " << b.Fg << "/" << b.Bg << "\n"
          << scrolled.Dump() << whole.Dump();
    }
  }
  t.Keys("Escape");
}

TEST(TerminalE2eTest, WithoutAControllingTerminalItSaysSoAndTouchesNothing) {
  const TempDirectory temp("notty");
  const std::filesystem::path& dir = temp.Path();
  std::filesystem::create_directories(dir / "cwd");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();  // a new session has no controlling terminal
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
    if (::chdir((dir / "cwd").c_str()) != 0) ::_exit(99);
    ::execl(KELVANOR_BINARY, KELVANOR_BINARY, static_cast<char*>(nullptr));
    ::_exit(98);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 254);
  const std::string message = e2e::ReadFile(dir / "stderr");
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
  EXPECT_EQ(e2e::ReadFile(dir / "stdout"), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "cwd"));
}

}  // namespace
