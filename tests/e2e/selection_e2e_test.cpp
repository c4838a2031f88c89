// The built program on a real terminal (tmux, 80 x 25) choosing files: the browser scrolls, tags
// and leaves; file names with control characters are left out, the others reach the screen as
// glyphs, and the terminal stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "selection/host_names.h"
#include "support/directory_order.h"
#include "support/tmux_session.h"

namespace {
using e2e::TmuxSession;
namespace fs = std::filesystem;

constexpr int Black = 40, Blue = 44, Grey = 47, Cyan = 46, White = 97;

std::string SizeIn8(std::uintmax_t size) {
  std::string s = std::to_string(size);
  return std::string(s.size() < 8 ? 8 - s.size() : 0, ' ') + s;
}

// The list row of a file as code page 437 codes, window columns 1 to 37.
std::string ListRow(const fs::path& dir, const std::string& name, bool tagged) {
  return std::string(" ") + (tagged ? '\x10' : ' ') + "    " + ScreenName(name) + "       " +
         SizeIn8(fs::file_size(dir / name)) + "    ";
}

// From the about screen to the browser, until the panel's first row shows. Enter and "n" get past
// the defaults screen and its save question (no configuration file here); where the program has no
// such screen, the browser ignores both keys.
void OpenBrowser(TmuxSession& t) {
  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("x");
  t.Keys("Enter");
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Has(17, 9, " ", White, Black) ? true : false; })) << t.Screen().Dump();
}

// Leaves the browser and lets every later stage end by itself or on Enter, as a user would.
std::optional<int> LeaveAndFinish(TmuxSession& t) {
  t.Keys("Escape");
  for (int i = 0; i < 10; ++i) {
    const std::string codeFile = (t.Dir / "code").string();
    if (t.WaitFor([&] { return fs::exists(codeFile); }, std::chrono::seconds(2))) return t.WaitForExit();
    t.Keys("Enter");
  }
  return t.WaitForExit();
}

TEST(SelectionE2eTest, BrowserScrollsTagsAndLeaves) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(80, 25);
  const fs::path cwd = t.Dir / "cwd";
  for (int k = 1; k <= 30; ++k) {
    std::ofstream(cwd / ("FILE" + std::to_string(100 + k).substr(1) + ".DAT")) << std::string(1000 + 37 * k, 'x');
  }
  std::ofstream(cwd / "EMPTY.DAT");  // never listed
  std::vector<std::string> order = DirectoryOrder(cwd);
  order.erase(std::find(order.begin(), order.end(), "EMPTY.DAT"));
  ASSERT_EQ(order.size(), 30u);

  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  ASSERT_TRUE(t.WaitFor([&] {
    return t.Screen().Has(17, 19, ListRow(cwd, order[10], false), White, Black) ? true : false;
  })) << t.Screen().Dump();
  e2e::Capture s = t.Screen();
  EXPECT_TRUE(s.Has(30, 3, "Enter FileSpec", White, Blue));
  EXPECT_TRUE(s.Has(26, 5, "*.*", White, Cyan));
  for (int r = 1; r <= 11; ++r) {
    EXPECT_TRUE(s.Has(17, 8 + r, r == 1 ? " " : ListRow(cwd, order[r - 1], false), White, Black)) << r;
  }
  EXPECT_TRUE(s.Has(18, 9, ListRow(cwd, order[0], false).substr(1, 35), 30, Grey));
  EXPECT_EQ(t.Cursor(), std::make_pair(53, 9));

  // Tag the first, go twelve down (two scrolls), tag the thirteenth, come three back up.
  t.Keys("Space");
  for (int i = 0; i < 12; ++i) t.Keys("Down");
  t.Keys("Space");
  for (int i = 0; i < 3; ++i) t.Keys("Up");
  const std::string bar = ListRow(cwd, order[9], false).substr(1, 35);
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Has(18, 16, bar, 30, Grey) ? true : false; })) << t.Screen().Dump();
  s = t.Screen();
  for (int r = 1; r <= 11; ++r) {
    const int k = r + 2;  // entries 3 to 13 are in view
    if (r == 8) continue;
    EXPECT_TRUE(s.Has(17, 8 + r, ListRow(cwd, order[k - 1], k == 13), White, Black)) << r << "\n" << s.Dump();
  }
  EXPECT_EQ(s.At(18, 19).Glyph, "\u25BA");  // the tag mark, in the list row of the thirteenth
  EXPECT_EQ(t.Cursor(), std::make_pair(53, 16));

  EXPECT_EQ(LeaveAndFinish(t), 0) << t.Screen().Dump();
  EXPECT_EQ(t.After(), t.Before());
}

// Names with control characters are left out; what is listed reaches the screen as glyphs, and
// nothing of either changes the terminal.
TEST(SelectionE2eTest, HostileNamesAreLeftOutAndLeaveTheTerminalIntact) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(80, 25);
  const fs::path cwd = t.Dir / "cwd";
  const std::vector<std::string> hostile = {
      "\x1b[2J\x1b[31mRED",                  // clear the screen, then red
      "\x1b]0;owned\x07.t",                  // set the window title
      "c\x01\x08\r\n\tz",                    // backspace, carriage return, line feed, tab
      "\x1b[?1049h\x1b[?25l-long-name.txt",  // alternate screen, hidden cursor
      "csi\x9b"
      "2J.txt",  // the 8-bit CSI
  };
  const std::vector<std::string> listed = {
      "bad\xff\xfe.bin",                // not UTF-8
      "caf\xc3\xa9.txt",                // UTF-8 with a code page 437 character
      "a-long-name-cut-on-screen.txt",  // cut on screen
  };
  for (std::size_t i = 0; i < hostile.size(); ++i) std::ofstream(cwd / hostile[i]) << std::string(10 + i, 'x');
  for (std::size_t i = 0; i < listed.size(); ++i) std::ofstream(cwd / listed[i]) << std::string(20 + i, 'x');
  std::vector<std::string> order;
  for (const std::string& name : DirectoryOrder(cwd)) {
    if (std::find(listed.begin(), listed.end(), name) != listed.end()) order.push_back(name);
  }
  ASSERT_EQ(order.size(), listed.size());

  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  ASSERT_TRUE(t.WaitFor([&] {
    return t.Screen().Has(17, 8 + static_cast<int>(order.size()), ListRow(cwd, order.back(), false), White, Black)
               ? true
               : false;
  })) << t.Screen().Dump();
  const e2e::Capture s = t.Screen();
  for (std::size_t r = 1; r < order.size(); ++r) {
    EXPECT_TRUE(s.Has(17, 8 + static_cast<int>(r) + 1, ListRow(cwd, order[r], false), White, Black)) << r;
  }
  EXPECT_TRUE(s.Has(18, 9, ListRow(cwd, order[0], false).substr(1, 35), 30, Grey));
  EXPECT_TRUE(s.Has(17, 9 + static_cast<int>(order.size()), std::string(40, ' '), White, Black)) << s.Dump();
  // Nothing was taken as a terminal command: the title frame and the panel are where they were,
  // the title is unchanged, the cursor is after the bar and shown.
  EXPECT_TRUE(s.Has(30, 3, "Enter FileSpec", White, Blue));
  EXPECT_NE(s.Row(1).find("Kelvanor!"), std::string::npos) << s.Dump();
  EXPECT_EQ(t.Tmux("display -p -t e2e '#{pane_title}'").find("owned"), std::string::npos);
  EXPECT_EQ(t.Tmux("display -p -t e2e '#{alternate_on}#{cursor_flag}'"), "01\n");
  EXPECT_EQ(t.Cursor(), std::make_pair(53, 9));

  EXPECT_EQ(LeaveAndFinish(t), 0) << t.Screen().Dump();
  EXPECT_EQ(t.After(), t.Before());
}

}  // namespace
