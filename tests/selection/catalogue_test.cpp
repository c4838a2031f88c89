// Catalogue builds on small fixture directories: the ring, empty files, what counts as a file.
#include <sys/stat.h>

#include <set>

#include "console/scripted_backend.h"
#include "selection/selection.h"
#include "selection_fixture.h"

namespace {

using CatalogueTest = SelectionTest;

std::string Padded(std::string name) {
  if (name.size() < 12) name.append(12 - name.size(), ' ');
  return name;
}

TEST_F(CatalogueTest, OneFileIsARingOfOne) {
  MakeFile("A.TXT", 5);
  P.SearchSpec = "*.*";
  BuildCatalogue(P);
  EXPECT_EQ(P.EntryCount, 2);
  ASSERT_NE(P.FirstEntry, nullptr);
  EXPECT_EQ(P.CatalogueStore.Follow(P.FirstEntry->Next), P.FirstEntry);
  EXPECT_EQ(P.FirstEntry->Name(), "A.TXT       ");  // five characters and seven blanks
  EXPECT_EQ(Walk(), (std::vector<NameAndSize>{{"A.TXT       ", 5}}));
  EXPECT_EQ(P.SearchDirectory, "");
  // White on blue is left for the browser's first rows.
  EXPECT_EQ(P.Screen.Foreground(), 15);
  EXPECT_EQ(P.Screen.Background(), 1);
  EXPECT_EQ(Keys.Tones.size(), 0u);
}

TEST_F(CatalogueTest, EmptyFilesAreSkippedWhereverTheyStand) {
  const std::vector<std::set<int>> emptied{{0}, {2}, {4}, {0, 1}, {3, 4}, {0, 2, 4}, {1, 2, 3}};
  for (const std::set<int>& which : emptied) {
    for (const char* name : {"ONE.DAT", "TWO.DAT", "THREE.DAT", "FOUR.DAT", "FIVE.DAT"}) MakeFile(name, 10);
    // Empty the files that stand at these places in the directory's own order.
    const std::vector<std::string> order = DirectoryOrder();
    ASSERT_EQ(order.size(), 5u);
    std::vector<NameAndSize> want;
    for (int i = 0; i < 5; ++i) {
      if (which.count(i)) {
        fs::resize_file(order[i], 0);
      } else {
        fs::resize_file(order[i], 100 + i);
        want.push_back({Padded(order[i]), 100 + i});
      }
    }
    Program run(Keys);
    run.SearchSpec = "*.DAT";
    BuildCatalogue(run);
    EXPECT_EQ(Walk(run), want) << "emptied " << which.size() << " starting at " << *which.begin();
    EXPECT_EQ(run.EntryCount, static_cast<int>(want.size()) + 1);
    for (const std::string& name : order) fs::remove(name);
  }
}

TEST_F(CatalogueTest, EntriesFollowTheDirectoryNotTheAlphabet) {
  for (int i = 0; i < 40; ++i) MakeFile("F" + std::to_string(i) + ".BIN", 1 + i);
  P.SearchSpec = "*.bin";
  BuildCatalogue(P);
  std::vector<NameAndSize> want;
  for (const std::string& name : DirectoryOrder()) want.push_back({Padded(name), std::stoll(name.substr(1)) + 1});
  EXPECT_EQ(Walk(), want);
}

TEST_F(CatalogueTest, OnlyRegularFilesAndLinksToThemCount) {
  MakeFile("real.txt", 3);
  fs::create_directory("dir.txt");
  fs::create_directory("sub");
  fs::create_symlink("real.txt", "link.txt");
  fs::create_symlink("sub", "dirlink.txt");
  fs::create_symlink("missing", "broken.txt");
  ASSERT_EQ(::mkfifo("fifo.txt", 0600), 0);
  MakeFile(".hidden.txt", 4);
  P.SearchSpec = "*.*";
  BuildCatalogue(P);
  std::vector<NameAndSize> got = Walk();
  std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
  EXPECT_EQ(got, (std::vector<NameAndSize>{{"link.txt    ", 3}, {"real.txt    ", 3}}));
}

TEST_F(CatalogueTest, SizesBeyondFourGibibytesAndLongNamesAreKeptWhole) {
  const std::string longName = "a-file-name-of-exactly-forty-chars.large";
  ASSERT_EQ(longName.size(), 40u);
  { std::ofstream(longName).put('x'); }
  fs::resize_file(longName, 5ULL << 30);  // sparse: no disk is used
  MakeFile("TWELVE.CHARS", 2);
  P.SearchSpec = "*.*";
  BuildCatalogue(P);
  std::vector<NameAndSize> got = Walk();
  std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
  EXPECT_EQ(got, (std::vector<NameAndSize>{{"TWELVE.CHARS", 2}, {longName, 5LL << 30}}));
}

TEST_F(CatalogueTest, DirectoryPartsGiveBareNamesAndTheHostDirectory) {
  fs::create_directories("Down/Zips");
  MakeFile("Down/Zips/arc.zip", 9);
  MakeFile("Down/Zips/Big.ZIP", 90);
  MakeFile("Down/Zips/note.txt", 1);
  for (const char* spec : {"Down/Zips/*.ZIP", "DOWN\\ZIPS\\*.zip"}) {
    Program run(Keys);
    run.SearchSpec = spec;
    BuildCatalogue(run);
    EXPECT_EQ(run.SearchDirectory, "Down/Zips/") << spec;
    EXPECT_EQ(run.EntryCount, 3) << spec;
    std::set<std::string> names{std::string(run.FirstEntry->Name()),
                                std::string(run.CatalogueStore.Follow(run.FirstEntry->Next)->Name())};
    EXPECT_EQ(names, (std::set<std::string>{"arc.zip     ", "Big.ZIP     "})) << spec;
  }
}

// The dialog's Reenter with a file spec that matches: the build goes on with it.
TEST_F(CatalogueTest, NothingUsableGivesTheDialogUntilASpecificationMatches) {
  MakeFile("empty.dat", 0);
  MakeFile("plain", 1);
  MakeFile("good.txt", 7);
  for (const char* spec : {"*.DAT", "*.NONE", "nowhere/*.*", "plain/*.*", "C:\\*.*", "", "12345678901234567890"}) {
    Program run(Keys);
    run.SearchSpec = spec;
    Keys.PressCode(13);  // Reenter
    Keys.Type("*.TXT");
    Keys.PressCode(13);
    BuildCatalogue(run);
    EXPECT_EQ(Keys.KeysLeft(), 0u) << spec;
    EXPECT_EQ(run.SearchSpec, "*.TXT") << spec;
    EXPECT_EQ(run.EntryCount, 2) << spec;
    EXPECT_EQ(run.FirstEntry->Name(), "good.txt    ") << spec;
    EXPECT_EQ(run.CatalogueStore.Follow(run.FirstEntry->Next), run.FirstEntry) << spec;
  }
  EXPECT_EQ(Keys.Tones, std::vector<unsigned>(7, 700));
}

TEST_F(CatalogueTest, DialogComesBackForEveryFailedSearchAndExitLeavesNoCatalogue) {
  MakeFile("only-empty.txt", 0);
  P.SearchSpec = "*.TXT";
  Keys.PressCode(13);
  Keys.Type("*.ZIP");
  Keys.PressCode(13);
  Keys.PressScan(ScanCode::Right);
  Keys.PressCode(13);
  EXPECT_EQ(ExitCodeOf([&] { BuildCatalogue(P); }), 0);
  EXPECT_EQ(Keys.Tones.size(), 2u);
  EXPECT_EQ(P.FirstEntry, nullptr);
  EXPECT_TRUE(P.CatalogueStore.empty());
}

// Many files of every kind and both short and long names: the ring holds exactly what one plain
// pass of readdir and stat gives, in the same order, empty files and all else left out.
TEST_F(CatalogueTest, RingIsExactlyWhatOnePlainPassGives) {
  for (int i = 0; i < 5000; ++i) {
    const std::string name =
        i % 3 == 0 ? "F" + std::to_string(i) + ".DAT" : "a-longer-name-of-thirty-chars-" + std::to_string(i) + ".bin";
    switch (i % 40) {
      case 7: fs::create_directory(name); break;
      case 8: fs::create_symlink("F0.DAT", name); break;
      case 9: ::mkfifo(name.c_str(), 0600); break;
      default: MakeFile(name, static_cast<std::size_t>(i % 13)); break;
    }
  }
  MakeFile("F0.DAT", 5);
  std::vector<NameAndSize> want;
  for (const std::string& name : DirectoryOrder()) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      want.push_back({Padded(name), st.st_size});
    }
  }
  P.SearchSpec = "*.*";
  BuildCatalogue(P);
  EXPECT_GT(want.size(), 4000u);
  EXPECT_EQ(Walk(), want);
}

// The console as the search sees it: the grid shown, then the break key at the n-th look for it.
class BreakAtLook : public ScriptedBackend {
 public:
  int BreakAt = 1, Looks = 0, PresentsBeforeFirstLook = -1;
  bool TakeBreak() override {
    if (Looks++ == 0) PresentsBeforeFirstLook = Presents;
    return Looks == BreakAt;
  }
};

// The file spec panel is on the terminal before the search starts, and the break key (or an
// ending signal) is noticed between entries of a large directory, not after it.
TEST_F(CatalogueTest, TheSearchShowsThePanelFirstAndStopsOnABreak) {
  for (int i = 0; i < 3000; ++i) MakeFile("F" + std::to_string(i) + ".DAT", 1);
  for (int at : {1, 2, 20}) {
    BreakAtLook screen;
    screen.BreakAt = at;
    Program run(screen);
    run.SearchSpec = "*.DAT";
    EXPECT_EQ(ExitCodeOf([&] { BuildCatalogue(run); }), 255) << at;
    EXPECT_EQ(screen.Looks, at);
    EXPECT_GE(screen.PresentsBeforeFirstLook, 1) << at;
    EXPECT_LT(run.CatalogueStore.size(), 3000u) << at;
    EXPECT_EQ(CellCodes(run.Screen.Screen(), 1, 1, 2), "^C") << at;
  }
}

}  // namespace
