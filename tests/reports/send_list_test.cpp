// The send list: the directory part in front of every tagged name, byte for byte.
#include "reports/send_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/dir_search.h"
#include "reports/reports.h"
#include "shared_screens/shared_screens.h"
#include "support/screen_picture.h"
#include "support/screen_test.h"
#include "support/test_catalogue.h"

namespace {

namespace fs = std::filesystem;

TEST(SendListPrefix, DirectoryPartOfTheSpecification) {
  struct Case {
    const char* Spec;
    const char* HostDirectory;  // as the search reached it
    const char* Prefix;
  };
  for (const Case& c : {
           Case{"C:\\DL\\*.ZIP", "", "C:\\DL\\"},
           Case{"*.*", "", ""},
           Case{"C:\\DL\\A*.ZIP", "", "C:\\DL\\"},
           Case{"C:\\DL\\ARC.ZIP", "", "C:\\DL\\"},
           Case{"c:\\dl\\*.*", "", "c:\\dl\\"},
           Case{"C:*.*", "", "C:"},
           Case{"ARC.ZIP", "", ""},
           Case{"notes:v2*.txt", "", ""},  // a colon that is no drive belongs to the name
           // On the host: written as typed when the host spells it so, otherwise as the host does.
           Case{"dl/*.zip", "dl/", "dl/"},
           Case{"DL/*.ZIP", "dl/", "dl/"},
           Case{"dl\\*.zip", "dl/", "dl/"},
           Case{"/srv/DL/A*.ZIP", "/srv/dl/", "/srv/dl/"},
           Case{"./dl/*.*", "./dl/", "./dl/"},
       }) {
    EXPECT_EQ(SendListPrefix(c.Spec, c.HostDirectory), c.Prefix) << c.Spec;
  }
}

class SendListTest : public ScreenTest {
 protected:
  // The tests use relative names such as FILES.LST, and one counts the directory's entries, so
  // each test has to start in an empty directory of its own.
  InTempDirectory Dir{"send-list"};
  void SetUp() override { P.Settings.SendListName = "FILES.LST"; }

  // The catalogue as the search builds it, every file tagged: SearchSpec and SearchDirectory set.
  void SearchAndTagAll(const std::string& spec) {
    MatchRecord match;
    FindFirstMatch(spec, AttributeNone, match);
    std::vector<TestFile> files;
    // A status of 0 means that match holds a file; any other value ends the loop. The record is
    // declared outside because its HostDirectory is still read afterwards.
    for (; SearchStatus(match) == 0; FindNextMatch(match)) files.push_back({match.Name, match.Size});
    // A fatal assertion returns from this helper only; the calling test carries on with the
    // catalogue it had.
    ASSERT_FALSE(files.empty()) << spec;
    MakeCatalogue(P, files);
    P.SearchSpec = spec;
    P.SearchDirectory = match.HostDirectory;
  }
};

TEST_F(SendListTest, LinesInCatalogueOrderWithTheirPadding) {
  P.SearchSpec = "C:\\DL\\*.ZIP";
  // The third field set to false leaves an entry untagged; without it the entry is tagged.
  MakeCatalogue(P, {{"ARC.ZIP", 10}, {"UNTAGGED.ZIP", 20, false}, {"README.TXT", 30}, {"12345678.ZIP", 40}});
  WriteSendList(P);
  // Names are filled with blanks to 12 before the line end: ARC.ZIP has 7 characters and gets 5,
  // 12345678.ZIP gets none.
  EXPECT_EQ(FileBytes("FILES.LST"), "C:\\DL\\ARC.ZIP     \r\nC:\\DL\\README.TXT  \r\nC:\\DL\\12345678.ZIP\r\n");
}

TEST_F(SendListTest, EveryLineNamesAFileOnTheHost) {
  fs::create_directories("Downloads/Sub");
  WriteBytes("Downloads/ARC.ZIP", "zip");
  WriteBytes("Downloads/Sub/ARC.ZIP", "inner");
  WriteBytes("Downloads/Sub/archive.zip", "long names stay whole");
  struct Case {
    const char* Spec;
    std::vector<std::string> Lines;  // any order: the search gives directory order
  };
  // Letter case and the kind of slash may differ from the host's, yet the lines carry the host's
  // spelling. The first case also shows that Sub is not searched.
  for (const Case& c : {
           Case{"Downloads/*.ZIP", {"Downloads/ARC.ZIP     "}},
           Case{"downloads\\*.zip", {"Downloads/ARC.ZIP     "}},
           Case{"DOWNLOADS/SUB/A*.ZIP", {"Downloads/Sub/ARC.ZIP     ", "Downloads/Sub/archive.zip "}},
           Case{"Downloads/Sub/ARC.ZIP", {"Downloads/Sub/ARC.ZIP     "}},
           Case{"Downloads\\Sub\\arc.zip", {"Downloads/Sub/ARC.ZIP     "}},
       }) {
    SCOPED_TRACE(c.Spec);
    SearchAndTagAll(c.Spec);
    WriteSendList(P);
    std::string bytes = FileBytes("FILES.LST");
    std::vector<std::string> lines;
    // Each pass cuts one line and erases it with its two end bytes, so an unterminated tail would
    // stay in bytes.
    for (std::size_t end; (end = bytes.find("\r\n")) != std::string::npos; bytes.erase(0, end + 2)) {
      lines.push_back(bytes.substr(0, end));
    }
    EXPECT_EQ(bytes, "");  // nothing after the last line end
    // Byte order puts capitals first, so ARC.ZIP comes before archive.zip, as in Lines.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, c.Lines);
    // Works on a copy, because the padding must come off before the line can name a file.
    for (std::string line : lines) {
      while (line.back() == ' ') line.pop_back();
      EXPECT_TRUE(fs::is_regular_file(line)) << line;
    }
  }
}

TEST_F(SendListTest, NothingTaggedEmptiesTheFile) {
  // Old content is needed to tell an emptied file from one left untouched.
  WriteBytes("FILES.LST", "old list\r\n");
  P.SearchSpec = "*.*";
  MakeCatalogue(P, {{"ARC.ZIP", 10, false}});
  WriteSendList(P);
  EXPECT_TRUE(fs::exists("FILES.LST"));
  EXPECT_EQ(fs::file_size("FILES.LST"), 0u);
}

TEST_F(SendListTest, HostBytesOfNamesAreKept) {
  P.SearchSpec = "*.*";
  MakeCatalogue(P, {{"caf\xC3\xA9.txt", 10}, {"bad\xFF.txt", 10}});
  WriteSendList(P);
  // Padding counts bytes, not characters: the first name is 9 bytes and gets 3 blanks, the second
  // is 8 and gets 4. The byte FF, never valid in UTF-8, passes through unchanged.
  EXPECT_EQ(FileBytes("FILES.LST"), "caf\xC3\xA9.txt   \r\nbad\xFF.txt    \r\n");
}

TEST_F(SendListTest, EmptyNameWritesToStandardOutput) {
  P.Settings.SendListName = "";
  P.SearchSpec = "dl/*.*";
  MakeCatalogue(P, {{"ARC.ZIP", 10}});
  // Text already buffered would otherwise land in the capture file once the descriptor is
  // switched.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  {
    std::FILE* capture = std::fopen("captured", "w");
    ::dup2(::fileno(capture), STDOUT_FILENO);
    // The list must have left any buffer by the time this returns, since the next step points the
    // descriptor back.
    WriteSendList(P);
    ::dup2(saved, STDOUT_FILENO);
    std::fclose(capture);
  }
  ::close(saved);
  EXPECT_EQ(FileBytes("captured"), "dl/ARC.ZIP     \r\n");
  EXPECT_EQ(P.Io.PendingIoError, 0);
  // The single entry is "captured"; a list file created despite the empty name would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);  // no file but ours
}

// When standard output is the terminal, what goes there is drawn through the grid: a write past
// it would be painted over by the next update. The program is built knowing it.
TEST_F(SendListTest, EmptyNameOnTheTerminalDrawsTheLinesOnTheScreen) {
  ScriptedBackend terminal;
  terminal.StdoutIsScreen = true;
  Program p(terminal);
  // SetUp changed the settings of the fixture's P only, so this separate Program needs its own.
  p.Settings.SendListName = "";
  p.SearchSpec = "dl/*.*";
  MakeCatalogue(p, {{"ARC.ZIP", 10}, {"SKIP.ME", 10, false}, {"README.TXT", 30}});
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  {
    std::FILE* capture = std::fopen("captured", "w");
    ::dup2(::fileno(capture), STDOUT_FILENO);
    WriteSendList(p);
    ::dup2(saved, STDOUT_FILENO);
    std::fclose(capture);
  }
  ::close(saved);
  EXPECT_EQ(FileBytes("captured"), "") << "nothing past the screen";
  Grid expected;
  picture::Put(expected, 1, 1, "dl/ARC.ZIP     ", {7, 0});
  // README.TXT follows directly on row 2: the untagged entry leaves no gap.
  picture::Put(expected, 1, 2, "dl/README.TXT  ", {7, 0});
  EXPECT_TRUE(picture::SameScreen(p.Screen.Screen(), expected));
  EXPECT_EQ(p.Screen.CursorScreenColumn(), 1);
  // Two lines were ended, so the cursor rests at the start of the third row.
  EXPECT_EQ(p.Screen.CursorScreenRow(), 3);
  EXPECT_EQ(p.Io.PendingIoError, 0);
}

TEST_F(SendListTest, AFullDiskStopsTheExitScreenWith101) {
  // On Linux this device can be opened, but writes to it fail as if the disk were full.
  P.Settings.SendListName = "/dev/full";
  P.SearchSpec = "*.*";
  MakeCatalogue(P, {{"ARC.ZIP", 10}});
  WriteSendList(P);
  EXPECT_EQ(P.Io.PendingIoError, 101);
  EXPECT_EQ(ExitCodeOf([&] { ShowExitScreen(P); }), 101);
  // rfind with position 0 tests only the beginning, leaving the text after "at " open.
  EXPECT_EQ(Keys.StandardOutput.rfind("Runtime error 101 at ", 0), 0u) << Keys.StandardOutput;
}

TEST_F(SendListTest, AnErrorPendingBeforeLeavesTheListEmpty) {
  P.Io.PendingIoError = 160;  // the printed report failed
  P.SearchSpec = "*.*";
  MakeCatalogue(P, {{"ARC.ZIP", 10}});
  WriteSendList(P);
  // file_size throws if the file is missing, so this also proves that the list was created.
  EXPECT_EQ(fs::file_size("FILES.LST"), 0u);
  // The earlier code must survive WriteSendList, because the exit screen ends the program with it.
  EXPECT_EQ(P.Io.PendingIoError, 160);
  EXPECT_EQ(ExitCodeOf([&] { ShowExitScreen(P); }), 160);
}

}  // namespace
