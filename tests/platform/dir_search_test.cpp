// The wildcard matcher as a table, and searches over small fixture directories.
#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <type_traits>
#include <vector>

#include "platform/host_wait.h"
#include "platform/name_pattern.h"
#include "platform/program_exit.h"
#include "support/directory_order.h"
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
           Case{"*.*", "README.TXT", true}, Case{"*.*", "Makefile", true}, Case{"*.*", "archive.tar.gz", true},
           Case{"*.ZIP", "arc.zip", true}, Case{"*.zip", "ARC.ZIP", true}, Case{"*.ZIP", "arc.zipx", false},
           Case{"A*.ZIP", "ARC.ZIP", true}, Case{"A*.ZIP", "BARC.ZIP", false}, Case{"FILE?.TXT", "FILE1.TXT", true},
           Case{"FILE?.TXT", "FILE.TXT", false}, Case{"FILE.TX?", "FILE.TXT", true}, Case{"FILE.TX?", "FILE.TX", false},
           Case{"README.*", "README", true}, Case{"README.*", "README.md", true}, Case{"*", "noext", true},
           Case{"*.*", ".profile", false}, Case{".*", ".profile", true}, Case{".p*", ".profile", true},
           Case{"*", ".hidden", false}, Case{"", "a", false}, Case{"KELVANOR.CFG", "kelvanor.cfg", true},
           Case{"*a*b*c", "xaybzc", true}, Case{"*a*b*c", "xaybzcd", false},
           Case{"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},  // a UTF-8 pattern, as a hand-edited KELVANOR.CFG holds
           // Code page 437 letters (the editors' codes) against UTF-8 names, case ignored by pairs.
           Case{"CAF\x90*", "caf\xC3\xA9.txt", true},      // É typed, é on disk
           Case{"CAF\x90*", "CAF\xC3\x89.TXT", true},      // É typed, É on disk
           Case{"caf\x82.txt", "CAF\xC3\x89.TXT", true},   // é typed, É on disk
           Case{"CAF\xC3\x89*", "caf\xC3\xA9.txt", true},  // É in UTF-8 from a configuration file
           Case{"CAF?.TXT", "caf\xC3\xA9.txt", true},      // "?" is one character, not one byte
           Case{"CAF??.TXT", "caf\xC3\xA9.txt", false},
           Case{"\x8E\x99\x9A*", "\xC3\xA4\xC3\xB6\xC3\xBC.dat", true},         // ÄÖÜ typed, äöü on disk
           Case{"\xA5\x80\x8F\x92", "\xC3\xB1\xC3\xA7\xC3\xA5\xC3\xA6", true},  // ÑÇÅÆ typed, ñçåæ on disk
           Case{"\xE4\xE8.TXT", "\xCF\x83\xCF\x86.txt", true},                  // ΣΦ typed, σφ on disk
           Case{"\x85.TXT", "\xC3\x80.txt", false},                             // à has no capital in code page 437
           Case{"CAF\x90*", "caf\x82.txt", true},    // not UTF-8: its bytes are code page 437 codes
           Case{"CAFE*", "caf\xC3\xA9.txt", false},  // an accent is not ignored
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

// Names no DOS directory could hold: never matches, while their neighbours are.
TEST_F(DirSearchTest, NamesWithControlCharactersAreNeverMatches) {
  const std::vector<std::string> hostile = {
      "line\nfeed.txt", "carriage\rreturn.txt", "esc\x1B[2J.txt", "bell\x07.txt", "del\x7F.txt",
      "lone\x9B.txt",    // a byte 0x9B outside any UTF-8 character: the 8-bit CSI
      "c1\xC2\x9B.txt",  // U+009B in UTF-8
      "tab\t.txt",      "\x01start.txt",
  };
  const std::vector<std::string> neighbours = {
      "plain.txt",
      "caf\xC3\xA9.txt",       // é
      "snow\xE2\x9B\x84.txt",  // U+26C4, whose UTF-8 holds a byte 0x9B
      "latin\xE9.txt",         // a Latin-1 é: not UTF-8, but no control either
      "c2\xC2\xA0space.txt",   // U+00A0, just past the C1 controls
  };
  std::map<std::string, std::int64_t> want;
  for (const std::string& name : hostile) MakeFile(name, 3);
  for (const std::string& name : neighbours) MakeFile(name, 4), want[name] = 4;
  EXPECT_EQ(All("*.*"), want);
  EXPECT_EQ(All("*"), want);
}

TEST_F(DirSearchTest, DirectoryComponentsMatchCodePage437LettersInAnyCase) {
  fs::create_directories("Caf\xC3\xA9/\xC3\x84rger");  // Café/Ärger on disk
  MakeFile("Caf\xC3\xA9/\xC3\x84rger/x.dat", 2);
  std::string host;
  EXPECT_EQ(All("CAF\x90\\\x8ERGER\\*.DAT", &host), (std::map<std::string, std::int64_t>{{"x.dat", 2}}));
  EXPECT_EQ(host, "Caf\xC3\xA9/\xC3\x84rger/");
}

TEST_F(DirSearchTest, AFailedFirstCallLeavesTheRecordAndItsSearchAsTheyWere) {
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) MakeFile(name, 1);
  MatchRecord m;
  FindFirstMatch("*.dat", AttributeNone, m);
  ASSERT_EQ(SearchStatus(m), 0);
  const std::string first = m.Name;
  for (const char* spec : {"nowhere/*.*", "*.none", "C:*.*"}) {
    FindFirstMatch(spec, AttributeNone, m);
    EXPECT_NE(SearchStatus(m), 0) << spec;
    EXPECT_EQ(m.Name, first) << spec;
    EXPECT_EQ(m.Size, 1) << spec;
    EXPECT_EQ(m.HostDirectory, "") << spec;
  }
  // The first search goes on where it was.
  std::vector<std::string> rest;
  for (FindNextMatch(m); SearchStatus(m) == 0; FindNextMatch(m)) rest.push_back(m.Name);
  EXPECT_EQ(rest.size(), 2u);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), first), 0);
}

int OpenDescriptors() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// One owner per directory stream: a record can be moved but not copied, and every way a search
// ends (run out, failed, abandoned half-way, replaced by another) closes what it opened.
TEST_F(DirSearchTest, EverySearchClosesItsDirectory) {
  static_assert(!std::is_copy_constructible_v<MatchRecord> && std::is_move_constructible_v<MatchRecord>);
  for (int i = 0; i < 1500; ++i) MakeFile("f" + std::to_string(i) + ".dat", 1);
  const int before = OpenDescriptors();
  for (int round = 0; round < 20; ++round) {
    MatchRecord done;
    for (FindFirstMatch("*.dat", AttributeNone, done); SearchStatus(done) == 0;) FindNextMatch(done);
    MatchRecord failed;
    FindFirstMatch("*.none", AttributeNone, failed);
    MatchRecord halfway;
    FindFirstMatch("*.dat", AttributeNone, halfway);
    for (int k = 0; k < 700; ++k) FindNextMatch(halfway);
    FindFirstMatch("*.dat", AttributeNone, halfway);  // a new search in the same record
    MatchRecord moved = std::move(halfway);
    FindNextMatch(moved);
    EXPECT_EQ(SearchStatus(moved), 0);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Many more names than one read-ahead holds, of every kind, against one plain pass of readdir
// and stat: the same matches, sizes and order, whichever thread looked a size up.
TEST_F(DirSearchTest, LargeDirectoryGivesExactlyWhatOnePlainPassGives) {
  for (int i = 0; i < 6000; ++i) {
    const std::string name = "n" + std::to_string(i) + (i % 7 == 0 ? ".txt" : ".dat");
    switch (i % 50) {
      case 3: fs::create_directory(name); break;
      case 5: fs::create_symlink("n1.dat", name); break;
      case 9: fs::create_symlink("missing", name); break;
      case 11: ::mkfifo(name.c_str(), 0600); break;
      case 13: MakeFile("." + name, 2); break;
      default: MakeFile(name, static_cast<std::size_t>(i % 97)); break;
    }
  }
  std::vector<std::pair<std::string, std::int64_t>> want;
  for (const std::string& name : DirectoryOrder()) {
    struct stat st {};
    if (name[0] == '.' || name.size() < 4 || name.substr(name.size() - 4) != ".dat") continue;
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) want.emplace_back(name, st.st_size);
  }
  std::vector<std::pair<std::string, std::int64_t>> got;
  MatchRecord m;
  for (FindFirstMatch("*.DAT", AttributeNone, m); SearchStatus(m) == 0; FindNextMatch(m))
    got.emplace_back(m.Name, m.Size);
  EXPECT_EQ(SearchStatus(m), SearchExhausted);
  EXPECT_GT(want.size(), 4000u);
  EXPECT_EQ(got, want);
}

// Stands for the console: says stop at its n-th look.
class StopAfter : public HostWaiter {
 public:
  explicit StopAfter(int looks) : Left(looks) {}
  void CheckStop() override {
    ++Looks;
    if (--Left == 0) throw ProgramExit{255};
  }
  short WaitReady(int, short, std::chrono::milliseconds) override { return 0; }
  int Left, Looks = 0;
};

// A break or an ending signal is noticed while the directory is read, not only once it is done.
TEST_F(DirSearchTest, TheSearchLooksForAStopBetweenEntries) {
  for (int i = 0; i < 20000; ++i) MakeFile("f" + std::to_string(i) + (i % 2 ? ".dat" : ".txt"), 1);
  StopAfter never(-1);
  MatchRecord all;
  int total = 0;
  for (FindFirstMatch("*.dat", AttributeNone, all, &never); SearchStatus(all) == 0; FindNextMatch(all)) ++total;
  ASSERT_EQ(total, 10000);
  const int before = OpenDescriptors();
  for (int stopAt : {1, 2, 40, never.Looks / 2}) {
    StopAfter stop(stopAt);
    int delivered = 0;
    try {
      MatchRecord m;
      for (FindFirstMatch("*.dat", AttributeNone, m, &stop); SearchStatus(m) == 0; FindNextMatch(m)) ++delivered;
      ADD_FAILURE() << "no stop at look " << stopAt;
    } catch (const ProgramExit& end) {
      EXPECT_EQ(end.Code, 255);
    }
    EXPECT_LT(delivered, total) << stopAt;
    EXPECT_EQ(OpenDescriptors(), before) << stopAt;
  }
}

TEST_F(DirSearchTest, SparseFileBeyondFourGibibytesKeepsItsSize) {
  const std::int64_t size = 5LL << 30;
  { std::ofstream("big.img"); }
  fs::resize_file("big.img", static_cast<std::uintmax_t>(size));
  EXPECT_EQ(All("*.img"), (std::map<std::string, std::int64_t>{{"big.img", size}}));
}

}  // namespace
