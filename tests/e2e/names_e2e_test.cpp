// The built program on a real terminal with names and sizes a DOS directory never had: a typed
// "É" finds "café.txt" and "CAFÉ.TXT", a send list typed in capitals lands in the host's "out/",
// a series of long names stays apart on screen, and sparse files past 2^63 bytes in all give a
// total that stops at the largest 64-bit value.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/directory_order.h"
#include "support/tmux_session.h"

namespace {
using e2e::TmuxSession;
namespace fs = std::filesystem;

constexpr int Black = 40, Blue = 44, White = 97;

void WriteConfig(const fs::path& dir, const std::string& fileSpec, const std::string& sendList) {
  std::ofstream(dir / "KELVANOR.CFG", std::ios::binary)
      << "FILESPEC=" << fileSpec << "\r\nTAGFILE =" << sendList << "\r\nREPLOC  =SCREEN\r\nMYCPS   =234\r\n";
}

// About screen, then Enter on the defaults screen's Continue.
void PastTheDefaults(TmuxSession& t, const std::string& program = KELVANOR_BINARY) {
  t.Run(program);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("x");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  t.Keys("Enter");
}

bool BrowserOpen(TmuxSession& t) {
  return t.WaitFor([&] { return t.Screen().Has(17, 9, " ", White, Black) ? true : false; });
}

std::optional<int> LeaveAndFinish(TmuxSession& t) {
  t.Keys("Escape");
  for (int i = 0; i < 10; ++i) {
    if (t.WaitFor([&] { return fs::exists(t.Dir / "code"); }, std::chrono::seconds(2))) return t.WaitForExit();
    t.Keys("Enter");
  }
  return t.WaitForExit();
}

TEST(NamesE2eTest, TypedCodePage437LettersFindUtf8NamesAndTheListFindsItsDirectory) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(80, 25);
  const fs::path cwd = t.Dir / "cwd";
  WriteConfig(cwd, "NONE", "OUT/LIST.TXT");
  fs::create_directory(cwd / "out");
  for (const char* name : {"caf\xc3\xa9.txt", "CAF\xc3\x89.TXT", "cafe.txt", "CAFE.DOC"}) {
    std::ofstream(cwd / name) << "some bytes";
  }
  std::vector<std::string> found;
  for (const std::string& name : DirectoryOrder(cwd)) {
    if (name == "caf\xc3\xa9.txt" || name == "CAF\xc3\x89.TXT") found.push_back(name);
  }

  ASSERT_NO_FATAL_FAILURE(PastTheDefaults(t));
  ASSERT_TRUE(t.WaitForText(3, "Enter FileSpec")) << t.Screen().Dump();
  t.Keys("-l " + e2e::Quote("CAF\xc3\x89*"));  // É as the terminal sends it, in UTF-8
  t.Keys("Enter");
  ASSERT_TRUE(BrowserOpen(t)) << t.Screen().Dump();
  ASSERT_TRUE(t.WaitFor([&] {
    return t.Screen().Row(10).find("\xc3\xa9") != std::string::npos ||
           t.Screen().Row(10).find("\xc3\x89") != std::string::npos;
  })) << t.Screen().Dump();
  const e2e::Capture s = t.Screen();
  EXPECT_TRUE(s.Has(26, 5, "CAF\x90*", White, 46)) << s.Dump();  // the echo, in code page 437
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(s.Text(23, 9 + r, 8),
              std::string(found[r]).substr(0, 3) + (found[r][0] == 'c' ? "\xc3\xa9.txt" : "\xc3\x89.TXT"))
        << s.Dump();
  }
  EXPECT_TRUE(s.Has(17, 11, std::string(40, ' '), White, Black)) << "only the two cafés\n" << s.Dump();
  t.Keys("Space");
  t.Keys("Down");
  t.Keys("Space");
  EXPECT_EQ(LeaveAndFinish(t), 0) << t.Screen().Dump();
  // Written into the host's "out/", under the name as typed.
  std::string list;
  for (const std::string& name : found) list += name + std::string(12 - name.size(), ' ') + "\r\n";
  EXPECT_EQ(e2e::ReadFile(cwd / "out" / "LIST.TXT"), list);
  EXPECT_FALSE(fs::exists(cwd / "OUT"));
}

// The directory the program runs in is on a memory file system, which takes sparse files of any
// size up to the largest 64-bit value.
TEST(NamesE2eTest, SparseFilesPastTheLargestTotalAndASeriesOfLongNames) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(80, 25);
  char shm[] = "/dev/shm/kelvanor-sparse-XXXXXX";
  if (::mkdtemp(shm) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const fs::path cwd = shm;
  const fs::path inShm = t.Dir / "in-shm.sh";
  std::ofstream(inShm) << "#!/bin/sh\ncd " << e2e::Quote(cwd.string()) << " && exec " << e2e::Quote(KELVANOR_BINARY)
                       << "\n";
  fs::permissions(inShm, fs::perms::owner_all);
  const std::vector<std::pair<std::string, std::int64_t>> files = {{"IMG_20240413_120000.jpg", INT64_MAX},
                                                                   {"IMG_20240413_120001.jpg", std::int64_t{1} << 62},
                                                                   {"IMG_20240413_120002.jpg", 5}};
  bool sparse = true;
  for (const auto& [name, size] : files) {
    std::ofstream(cwd / name).put('x');
    std::error_code error;
    fs::resize_file(cwd / name, static_cast<std::uintmax_t>(size), error);
    sparse = sparse && !error;
  }
  if (!sparse) {
    fs::remove_all(cwd);
    GTEST_SKIP() << "the memory file system refuses files this large";
  }
  std::vector<std::string> order = DirectoryOrder(cwd);

  ASSERT_NO_FATAL_FAILURE(PastTheDefaults(t, inShm.string()));
  ASSERT_TRUE(t.WaitForText(18, "Write These Values As Default to Configuration File")) << t.Screen().Dump();
  t.Keys("n");
  ASSERT_TRUE(BrowserOpen(t)) << t.Screen().Dump();
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Row(11).find("IMG_") != std::string::npos; })) << t.Screen().Dump();
  const e2e::Capture s = t.Screen();
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(s.Text(23, 9 + r, 12), "IMG_~00" + order[r].substr(18, 1) + ".jpg") << s.Dump();
  }
  // Tag all three, untag and tag the first again on the way: the total goes past the largest
  // value and back.
  for (const char* key : {"Space", "Down", "Space", "Down", "Space", "Up", "Up", "Space", "Space"}) t.Keys(key);
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor([&] { return t.Screen().Row(12).find("Total Cumulative Bytes Is") != std::string::npos; }))
      << t.Screen().Dump();
  const e2e::Capture report = t.Screen();
  EXPECT_TRUE(report.Has(16, 12, "Total Cumulative Bytes Is....: 9223372036854775807", White, Blue)) << report.Dump();
  EXPECT_TRUE(report.Has(16, 11, "Total Files Tagged...........:          3", White, Blue)) << report.Dump();
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(report.Text(12, 6 + r, 12), "IMG_~00" + order[r].substr(18, 1) + ".jpg") << report.Dump();
  }
  t.Keys("Enter");
  EXPECT_EQ(LeaveAndFinish(t), 0) << t.Screen().Dump();
  EXPECT_EQ(t.After(), t.Before());
  fs::remove_all(cwd);
}

}  // namespace
