// One whole run of the built program on a real terminal, as a user makes it: the defaults, three
// files tagged, the screen report read back, the send list's bytes and the exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/directory_order.h"
#include "support/tmux_session.h"

namespace {
using e2e::TmuxSession;
namespace fs = std::filesystem;

// Drives the built program by keystrokes in an 80 by 25 tmux session, then compares the screens,
// the files and the exit code with values worked out from the files the test itself created.
// Between stages it waits for the next screen, since a key sent early could reach the wrong one.
// The colours are SGR codes: 40, 44 and 47 are backgrounds, 97 is a foreground.
constexpr int Black = 40, Blue = 44, Grey = 47, White = 97;

// The name must have at most 12 characters, as the subtraction is unsigned and would wrap.
// README.TXT has 10 and gets two spaces.
std::string Padded(std::string name) { return name.append(12 - name.size(), ' '); }

TEST(WholeRunE2eTest, DefaultsThreeTaggedFilesScreenReportAndSendList) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(80, 25);
  const fs::path cwd = t.Dir / "cwd";
  const std::vector<std::pair<std::string, std::size_t>> files = {
      {"ARC.ZIP", 1234567}, {"README.TXT", 99999}, {"DATA.BIN", 12345}, {"SKIP.ME", 500}};
  for (const auto& [name, size] : files) {
    std::ofstream out(cwd / name);
    out << std::string(size, 'x');
  }
  // The list order depends on the directory, so any of the four files may be the one left
  // untagged; later expectations use tagged, not fixed names.
  const std::vector<std::string> order = DirectoryOrder(cwd);
  ASSERT_EQ(order.size(), 4u);
  std::vector<std::string> tagged;  // the first three in list order
  tagged.assign(order.begin(), order.begin() + 3);

  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("x");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  EXPECT_TRUE(t.Screen().Has(41, 6, "*.*", 96, Black));
  t.Keys("Enter");  // on Continue
  // The question comes because the directory has no KELVANOR.CFG yet.
  ASSERT_TRUE(t.WaitForText(18, "Write These Values As Default to Configuration File")) << t.Screen().Dump();
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Has(17, 9, " ", White, Black) ? true : false; })) << t.Screen().Dump();
  EXPECT_TRUE(t.Screen().Has(9, 25, "Use Arrow Keys To Scroll, <SPACE> To Mark/UnMark, <Esc> to Finish", 30, 46));
  for (int i = 0; i < 3; ++i) {
    t.Keys("Space");
    t.Keys("Down");
  }
  t.Keys("Escape");

  // Three lines on window rows 4 to 6, totals on rows 9 to 11, the prompt on row 13 (screen 15).
  ASSERT_TRUE(t.WaitForText(15, " Press Any Key to Continue ")) << t.Screen().Dump();
  const e2e::Capture report = t.Screen();
  double total = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t size = fs::file_size(cwd / tagged[i]);
    // 14040 bytes a minute is 234 a second times 60, so 1234567 bytes show as 87.9 minutes.
    const double m = static_cast<double>(size) / 14040.0;
    // Adds the unrounded minutes, so the total can differ from the sum of the printed lines:
    // 1234567, 99999 and 500 bytes print 87.9, 7.1 and 0.0, yet total 95.1.
    total += m;
    char line[80];
    std::snprintf(line, sizeof line, "%s      %9zu Bytes  for     %5.1f Minutes ", Padded(tagged[i]).c_str(), size, m);
    EXPECT_TRUE(report.Has(12, 6 + i, line, White, Blue)) << i << "\n" << report.Dump();
  }
  char totals[3][80];
  std::snprintf(totals[0], 80, "Total Files Tagged...........: %10d", 3);
  std::uintmax_t bytes = 0;
  for (const std::string& name : tagged) bytes += fs::file_size(cwd / name);
  std::snprintf(totals[1], 80, "Total Cumulative Bytes Is....: %10ju", bytes);
  std::snprintf(totals[2], 80, "Total Time For All Files.....: %10.1f Minutes", total);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(report.Has(16, 11 + i, totals[i], White, Blue)) << report.Dump();
  EXPECT_TRUE(report.Has(26, 15, " Press Any Key to Continue ", 34, Grey));
  t.Keys("x");

  ASSERT_EQ(t.WaitForExit(), 0) << t.Screen().Dump();
  EXPECT_TRUE(t.Screen().Has(25, 1, " Welcome To Kelvanor v2.0 ", White, Black));
  std::string expected;
  // Each entry takes 14 bytes: the name padded to 12, then CR and LF.
  for (const std::string& name : tagged) expected += Padded(name) + "\r\n";
  EXPECT_EQ(e2e::ReadFile(cwd / "FILES.LST"), expected);
  EXPECT_FALSE(fs::exists(cwd / "KELVANOR.CFG")) << "answered N: nothing saved";
  EXPECT_EQ(t.After(), t.Before());
}

}  // namespace

namespace {

TEST(WholeRunE2eTest, SendListIntoAPipeWhoseReaderHasGoneIsAWriteErrorNotABrokenTerminal) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(80, 25);
  const fs::path cwd = t.Dir / "cwd";
  // An empty send-list name sends the list to standard output, here a pipe nobody reads.
  std::ofstream(cwd / "KELVANOR.CFG") << "FILESPEC=*.DAT\r\nTAGFILE =\r\nREPLOC  =NONE\r\nMYCPS   =234\r\n";
  std::ofstream(cwd / "ONE.DAT") << "12345";
  const fs::path script = t.Dir / "piped.sh";
  // PIPESTATUS, a bash feature, keeps the program's own status; the pipeline's plain status would
  // be that of true, which exits without reading.
  std::ofstream(script) << "#!/bin/bash\n" << KELVANOR_BINARY << " | true\nexit ${PIPESTATUS[0]}\n";
  fs::permissions(script, fs::perms::owner_all);
  t.Run(script.string());
  // The screens still appear in the terminal although standard output is the pipe.
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("x");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  t.Keys("Enter");  // the file is present and nothing was edited: no question
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Has(17, 9, " ", White, Black) ? true : false; })) << t.Screen().Dump();
  t.Keys("Space");
  t.Keys("Escape");
  // 101 shows that the failed write was reported; death by SIGPIPE would give 128 + 13 = 141.
  EXPECT_EQ(t.WaitForExit(), 101) << t.Screen().Dump();
  EXPECT_EQ(t.After(), t.Before());
}

}  // namespace
