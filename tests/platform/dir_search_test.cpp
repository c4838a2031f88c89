// The wildcard matcher as a table, and searches over small fixture directories.
#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/name_pattern.h"
#include "support/temp_directory.h"

namespace fs = std::filesystem;

namespace {

TEST(NamePattern, Table) {
  struct Case {
    const char* Pattern;
    const char* Name;
    bool Match;
  };
  for (const Case& c : {
           Case{"*.*", "README.TXT", true},
           Case{"*.*", "Makefile", true},
           Case{"*.*", "archive.tar.gz", true},
           Case{"*.ZIP", "arc.zip", true},
           Case{"*.zip", "ARC.ZIP", true},
           Case{"*.ZIP", "arc.zipx", false},
           Case{"A*.ZIP", "ARC.ZIP", true},
           Case{"A*.ZIP", "BARC.ZIP", false},
           Case{"FILE?.TXT", "FILE1.TXT", true},
           Case{"FILE?.TXT", "FILE.TXT", false},
           Case{"FILE.TX?", "FILE.TXT", true},
           Case{"FILE.TX?", "FILE.TX", false},
           Case{"README.*", "README", true},
           Case{"README.*", "README.md", true},
           Case{"*", "noext", true},
           Case{"*.*", ".profile", false},
           Case{".*", ".profile", true},
           Case{".p*", ".profile", true},
           Case{"*", ".hidden", false},
           Case{"", "a", false},
           Case{"KELVANOR.CFG", "kelvanor.cfg", true},
           Case{"*a*b*c", "xaybzc", true},
           Case{"*a*b*c", "xaybzcd", false},
           Case{"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
       }) {
    EXPECT_EQ(NameMatchesPattern(c.Pattern, c.Name), c.Match) << c.Pattern << " vs " << c.Name;
  }
}

class DirSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Root / "Downloads" / "Sub"); }
  static void MakeFile(const fs::path& path, std::size_t size) { std::ofstream(path) << std::string(size, 'x'); }
  // Every match of a search, name -> size.
  static std::map<std::string, std::int64_t> All(std::string_view spec, std::string* hostDir = nullptr) {
    std::map<std::string, std::int64_t> found;
    MatchRecord m;
    for (FindFirstMatch(spec, AttributeNone, m); SearchStatus(m) == 0; FindNextMatch(m)) found[m.Name] = m.Size;
    if (hostDir) *hostDir = m.HostDirectory;
    return found;
  }
  InTempDirectory Here{"search"};
  const fs::path& Root = Here.Path();
};

TEST_F(DirSearchTest, OnlyRegularFilesAndLinksToThem) {
  MakeFile("a.txt", 3);
  MakeFile("empty.txt", 0);
  fs::create_directory("dir.txt");
  fs::create_symlink("a.txt", "link.txt");
  fs::create_symlink("missing", "broken.txt");
  fs::create_symlink("Downloads", "dirlink.txt");
  ::mkfifo("fifo.txt", 0600);
  MakeFile(".hidden.txt", 1);
  EXPECT_EQ(All("*.TXT"), (std::map<std::string, std::int64_t>{{"a.txt", 3}, {"empty.txt", 0}, {"link.txt", 3}}));
  EXPECT_EQ(All(".*"), (std::map<std::string, std::int64_t>{{".hidden.txt", 1}}));
}

TEST_F(DirSearchTest, DirectoryPartsInEitherSeparatorAndAnyCase) {
  MakeFile("Downloads/Sub/Data.BIN", 7);
  const std::map<std::string, std::int64_t> want{{"Data.BIN", 7}};
  for (const char* spec : {"Downloads/Sub/*.*", "DOWNLOADS\\SUB\\*.BIN", "downloads/sub\\D*", "./Downloads//Sub/*"}) {
    std::string host;
    EXPECT_EQ(All(spec, &host), want) << spec;
    EXPECT_TRUE(host == "Downloads/Sub/" || host == "./Downloads/Sub/") << spec << " reached " << host;
  }
  std::string host;
  EXPECT_EQ(All((Root / "downloads/SUB/*.*").string(), &host), want);
  EXPECT_EQ(host, (Root / "Downloads/Sub/").string());
}

TEST_F(DirSearchTest, NothingForMissingPathsDrivesAndPathsThroughFiles) {
  MakeFile("plain", 1);
  for (const char* spec : {"nowhere/*.*", "C:\\DL\\*.*", "c:*.*", "plain/*.*", "", "Downloads/", "*.NONE"}) {
    MatchRecord m;
    FindFirstMatch(spec, AttributeNone, m);
    EXPECT_NE(SearchStatus(m), 0) << spec;
  }
}

TEST_F(DirSearchTest, ExhaustedSearchKeepsFailingAndKeepsTheRecord) {
  MakeFile("one.dat", 5);
  MatchRecord m;
  FindFirstMatch("*.dat", AttributeNone, m);
  ASSERT_EQ(SearchStatus(m), 0);
  FindNextMatch(m);
  EXPECT_NE(SearchStatus(m), 0);
  FindNextMatch(m);
  EXPECT_NE(SearchStatus(m), 0);
  EXPECT_EQ(m.Name, "one.dat");
  EXPECT_EQ(m.Size, 5);
}

TEST_F(DirSearchTest, SparseFileBeyondFourGibibytesKeepsItsSize) {
  const std::int64_t size = 5LL << 30;
  { std::ofstream("big.img"); }
  fs::resize_file("big.img", static_cast<std::uintmax_t>(size));
  EXPECT_EQ(All("*.img"), (std::map<std::string, std::int64_t>{{"big.img", size}}));
}

}  // namespace
