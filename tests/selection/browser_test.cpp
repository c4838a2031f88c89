// The tagging browser on the scripted backend: the panel, the bar, moves, refusals, scrolling,
// marks and totals, checked cell by cell.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "console/primitives.h"
#include "screen_picture.h"
#include "selection/selection.h"
#include "shared_screens/shared_screens.h"
#include "support/screen_test.h"
#include "support/test_catalogue.h"

namespace {

const Colours WhiteOnBlack{15, 0}, BarColours{0, 7};

// The panel is screen columns 17-56 and rows 9-19.
constexpr int PanelLeft = 17, PanelTop = 9;

// Runs a hook before every key wait, so a test can look at the screen after each key.
class WatchedBackend : public ScriptedBackend {
 public:
  std::function<void()> BeforeKey;
  std::optional<Key> WaitKey() override {
    if (BeforeKey) BeforeKey();
    return ScriptedBackend::WaitKey();
  }
};

std::string SizeIn8(std::int64_t size) {
  std::string s = std::to_string(size);
  return std::string(s.size() < 8 ? 8 - s.size() : 0, ' ') + s;
}

std::string NameOf(int k) {
  std::string name = "FILE" + std::to_string(100 + k).substr(1) + ".DAT";
  return name + std::string(12 - name.size(), ' ');
}

class BrowserTest : public ::testing::Test {
 protected:
  WatchedBackend Keys;
  Program P{Keys};

  const Grid& G() const { return P.Screen.Screen(); }

  // A built Catalogue of n entries FILE01.DAT... with the given sizes (default 100 * k), and the
  // colours that BuildCatalogue leaves.
  void MakeCatalogue(
      int n, std::function<std::int64_t(int)> sizeOf = [](int k) { return 100 * k; }) {
    // The screen the browser opens on in a run: the title frame and the file spec panel above.
    ShowTitleFrame(P, TitleMode::KeyHelp);
    P.Settings.FileSpec = "*.*";
    PromptSearchSpec(P, 'I');
    std::vector<TestFile> files;
    for (int k = 1; k <= n; ++k) files.push_back({NameOf(k), sizeOf(k), false});
    ::MakeCatalogue(P, files);
    SetColors(P.Screen, 1, 15);
    Base = G();
  }
  Grid Base;

  FileEntry& Entry(int k) { return P.CatalogueStore[k - 1]; }

  std::string ExpectedRow(int k) {
    return std::string(" ") + Entry(k).Mark + "    " + std::string(Entry(k).Name()) + "       " +
           SizeIn8(Entry(k).Size) + "    ";
  }

  // Runs the browser on what is scripted so far; false when it stopped waiting for more keys.
  bool Browse() {
    try {
      BrowseCatalogue(P);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  // Keys by letter: d Down, u Up, l Left, f F1, e Esc, anything else as its own code.
  void Play(std::string_view script) {
    for (char c : script) {
      switch (c) {
        case 'd': Keys.PressScan(ScanCode::Down); break;
        case 'u': Keys.PressScan(ScanCode::Up); break;
        case 'l': Keys.PressScan(ScanCode::Left); break;
        case 'f': Keys.PressScan(ScanCode::F1); break;
        case 'e': Keys.PressCode(27); break;
        default: Keys.PressCode(static_cast<std::uint8_t>(c));
      }
    }
  }
  // A fresh Catalogue of n entries, browsed with a script until the browser waits for more keys.
  void BrowseAfter(
      int n, std::string_view script, std::function<std::int64_t(int)> sizeOf = [](int k) { return 100 * k; }) {
    P.CatalogueStore.clear();
    MakeCatalogue(n, std::move(sizeOf));
    Play(script);
    EXPECT_FALSE(Browse()) << "the browser left early";
  }
  static std::string Times(int n, char key) { return std::string(n, key); }

  // A whole panel row (1 to 11) in white on black: a list row, no bar.
  ::testing::AssertionResult HasListColours(int panelRow) const {
    for (int col = 17; col <= 56; ++col) {
      const Cell& c = G().At(col, PanelTop + panelRow - 1);
      if (c.Fg != 15 || c.Bg != 0 || c.Blink) {
        return ::testing::AssertionFailure() << "panel row " << panelRow << " at screen column " << col << "\n"
                                             << DumpScreen(G());
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The whole screen: the panel (screen columns 17-56, rows 9-19) with its cyan shadow three
  // columns right and two rows down; its rows show entries top, top + 1, ...; the bar on barRow;
  // blank rows below the last entry; everything else as it was before the browser opened.
  ::testing::AssertionResult PanelShows(int top, int barRow) {
    const int n = P.EntryCount - 1;
    Picture expected(Base);
    expected.Clear(20, 11, 59, 20, {15, 3});
    expected.Clear(17, 9, 56, 19, WhiteOnBlack);
    for (int r = 1; r <= 11; ++r) {
      const int k = top + r - 1;
      if (k <= n) expected.Put(17, PanelTop + r - 1, ExpectedRow(k), WhiteOnBlack);
      if (r == barRow) expected.Put(18, PanelTop + r - 1, ExpectedRow(k).substr(1, 35), BarColours);
    }
    if (auto same = SameScreen(G(), expected.G); !same) return same;
    if (P.Screen.CursorRow() != barRow || P.Screen.CursorColumn() != 37) {
      return ::testing::AssertionFailure() << "cursor at window " << P.Screen.CursorColumn() << ","
                                           << P.Screen.CursorRow() << ", expected 37," << barRow;
    }
    if (P.CurrentEntry != &Entry(top + barRow - 1)) {
      return ::testing::AssertionFailure()
             << "CurrentEntry is entry " << P.CurrentEntry->Index << ", expected " << top + barRow - 1;
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(BrowserTest, OpensWithTheFirstElevenEntriesAndTheBarOnRowOne) {
  for (int n : {1, 2, 11, 12, 30}) {
    BrowseAfter(n, "");
    EXPECT_TRUE(PanelShows(1, 1)) << n << " files";
    EXPECT_EQ(P.Screen.WindowLeftEdge(), 17);
    EXPECT_EQ(P.Screen.WindowTopEdge(), 9);
    EXPECT_EQ(P.Screen.WindowRightEdge(), 56);
    EXPECT_EQ(P.Screen.WindowBottomEdge(), 19);
  }
}

TEST_F(BrowserTest, RefusalsAtBothEndsChangeNothing) {
  struct Case {
    int Files;
    int Top, BarRow;  // where the last entry is shown
  };
  for (const Case& c : {Case{1, 1, 1}, Case{11, 1, 11}, Case{12, 2, 11}, Case{30, 20, 11}}) {
    BrowseAfter(c.Files, "");
    const Grid opening = G();
    BrowseAfter(c.Files, "uu");
    EXPECT_EQ(G(), opening) << c.Files << " files, Up at the first\n" << DumpScreen(G());
    EXPECT_TRUE(PanelShows(1, 1)) << c.Files;

    const std::string toLast = Times(c.Files - 1, 'd');
    BrowseAfter(c.Files, toLast);
    const Grid atEnd = G();
    EXPECT_TRUE(PanelShows(c.Top, c.BarRow)) << c.Files;
    BrowseAfter(c.Files, toLast + "dd");
    EXPECT_EQ(G(), atEnd) << c.Files << " files, Down at the last\n" << DumpScreen(G());
    EXPECT_TRUE(PanelShows(c.Top, c.BarRow)) << c.Files;
  }
  EXPECT_EQ(Keys.Beeps, 0);
}

TEST_F(BrowserTest, ScrollsDownAtRowElevenAndBackUpAtRowOne) {
  BrowseAfter(12, "");
  const Grid opening = G();
  BrowseAfter(12, Times(10, 'd'));
  EXPECT_TRUE(PanelShows(1, 11));
  BrowseAfter(12, Times(11, 'd'));
  EXPECT_TRUE(PanelShows(2, 11));  // entry 1 scrolled out, entry 12 under the bar
  // After a scroll the new bar row's first and last columns are blanks in white on black.
  EXPECT_EQ(G().At(17, 19), (Cell{' ', 15, 0, false}));
  EXPECT_EQ(G().At(53, 19), (Cell{' ', 15, 0, false}));
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (col >= 17 && col <= 56 && row >= 9 && row <= 19) continue;
      ASSERT_EQ(G().At(col, row), opening.At(col, row)) << "outside the panel at " << col << "," << row;
    }
  }
  BrowseAfter(12, Times(11, 'd') + Times(10, 'u'));
  EXPECT_TRUE(PanelShows(2, 1));
  // Once more Up on row 1: the list scrolls back and is cell for cell the opening screen.
  BrowseAfter(12, Times(11, 'd') + Times(11, 'u'));
  EXPECT_EQ(G(), opening) << DumpScreen(G());
  EXPECT_TRUE(PanelShows(1, 1));
}
// A long walk over 30 entries against a model of the window: after every key the rows show
// consecutive entries, the bar is on CurrentEntry, marks and totals agree, and at most two rows
// differ from the screen before the key (after moving it by a line where it scrolled).
TEST_F(BrowserTest, RandomWalkKeepsRowsBarMarksAndTotalsInStep) {
  const int n = 30;
  MakeCatalogue(n, [](int k) { return 1000003LL * k; });
  std::mt19937 random(7);
  int current = 1, top = 1;
  std::vector<bool> tagged(n + 1, false);
  std::vector<std::uint8_t> script;
  for (int i = 0; i < 400; ++i) {
    const int pick = random() % 10;
    script.push_back(pick < 4 ? ScanCode::Down : pick < 8 ? ScanCode::Up : pick < 9 ? 32 : 'x');
  }
  std::size_t next = 0;
  Grid before{};
  bool opened = false;
  Keys.BeforeKey = [&] {
    if (opened) {
      const std::uint8_t key = script[next - 1];
      int scrolled = 0;
      if (key == ScanCode::Down && current < n) {
        ++current;
        if (current > top + 10) ++top, scrolled = 1;
      } else if (key == ScanCode::Up && current > 1) {
        --current;
        if (current < top) --top, scrolled = -1;
      } else if (key == 32) {
        tagged[current] = !tagged[current];
      }
      std::int64_t bytes = 0;
      int count = 0;
      for (int k = 1; k <= n; ++k) {
        EXPECT_EQ(Entry(k).Mark, tagged[k] ? 16 : ' ') << k;
        if (tagged[k]) ++count, bytes += Entry(k).Size;
      }
      EXPECT_EQ(P.TaggedCount, count);
      EXPECT_EQ(P.TaggedBytes, bytes);
      ASSERT_TRUE(PanelShows(top, current - top + 1)) << "after key " << next;
      // Where it scrolled, move the old screen's rows 9-19, columns 18-56, as the scroll does.
      Grid moved = before;
      if (scrolled != 0) {
        for (int i = 0; i < 10; ++i) {
          const int row = scrolled > 0 ? 9 + i : 19 - i;
          for (int col = 18; col <= 56; ++col) moved.At(col, row) = before.At(col, row + scrolled);
        }
      }
      int changedRows = 0;
      for (int row = 1; row <= 25; ++row) {
        bool changed = false;
        for (int col = 1; col <= 80; ++col) changed |= !(G().At(col, row) == moved.At(col, row));
        changedRows += changed;
      }
      EXPECT_LE(changedRows, 2) << "after key " << next;
    }
    opened = true;
    before = G();
    if (next < script.size()) {
      const std::uint8_t key = script[next++];
      if (key == 32 || key == 'x') {
        Keys.PressCode(key);
      } else {
        Keys.PressScan(key);
      }
    }
  };
  EXPECT_FALSE(Browse());
  EXPECT_EQ(next, script.size());
}

TEST_F(BrowserTest, SpaceTagsAndUntagsAndTheMarkStaysInTheListRow) {
  const auto sizes = [](int k) { return k == 2 ? 5LL << 30 : 10 * k; };
  BrowseAfter(3, " ", sizes);
  EXPECT_EQ(P.TaggedCount, 1);
  EXPECT_EQ(P.TaggedBytes, 10);
  EXPECT_EQ(Entry(1).Mark, 16);
  EXPECT_EQ(CellCodes(G(), 18, 9, 1), "\x10");  // in the bar
  EXPECT_TRUE(PanelShows(1, 1));

  BrowseAfter(3, "  ", sizes);
  EXPECT_EQ(P.TaggedCount, 0);
  EXPECT_EQ(P.TaggedBytes, 0);
  EXPECT_EQ(Entry(1).Mark, ' ');
  EXPECT_TRUE(PanelShows(1, 1));

  // Tag, move away: the list row keeps the mark; come back: the bar shows it.
  BrowseAfter(3, " d d", sizes);  // the 5 GiB file takes the total past 32 bits
  EXPECT_EQ(CellCodes(G(), 17, 9, 2), " \x10");
  EXPECT_EQ(CellCodes(G(), 17, 10, 2), " \x10");
  EXPECT_TRUE(HasListColours(9));
  EXPECT_EQ(P.TaggedCount, 2);
  EXPECT_EQ(P.TaggedBytes, 10 + (5LL << 30));
  EXPECT_TRUE(PanelShows(1, 3));
  BrowseAfter(3, " d duu", sizes);
  EXPECT_EQ(CellCodes(G(), 18, 9, 1), "\x10");
  EXPECT_EQ(G().At(18, 9).Bg, 7);
  EXPECT_TRUE(PanelShows(1, 1));
}

// Sparse files can add up past the largest 64-bit value: the total stops there, never wraps, and
// untagging brings it back to the exact sum as soon as that fits again. After every key the
// totals agree with a recount of the marks.
TEST_F(BrowserTest, TotalsSaturateAndComeBackWhenUntagged) {
  constexpr std::int64_t Max = INT64_MAX;
  const std::vector<std::int64_t> sizes = {Max - 5, 4, 3, Max, 1, std::int64_t{1} << 62, Max / 2};
  MakeCatalogue(static_cast<int>(sizes.size()), [&](int k) { return sizes[k - 1]; });
  std::mt19937 random(11);
  std::vector<std::uint8_t> script;
  for (int i = 0; i < 600; ++i) {
    const int pick = random() % 5;
    script.push_back(pick < 2 ? 32 : pick < 4 ? ScanCode::Down : ScanCode::Up);
  }
  std::size_t next = 0;
  int saturated = 0, exactAgain = 0;
  bool wasSaturated = false;
  Keys.BeforeKey = [&] {
    __extension__ using Wide = unsigned __int128;
    Wide exact = 0;
    int count = 0;
    for (int k = 1; k <= static_cast<int>(sizes.size()); ++k) {
      if (Entry(k).Mark == MarkTagged) exact += static_cast<Wide>(Entry(k).Size), ++count;
    }
    const std::int64_t want = exact > static_cast<Wide>(Max) ? Max : static_cast<std::int64_t>(exact);
    ASSERT_EQ(P.TaggedBytes, want) << "after key " << next;
    ASSERT_EQ(P.TaggedCount, count) << "after key " << next;
    saturated += exact > static_cast<Wide>(Max);
    exactAgain += wasSaturated && exact < static_cast<Wide>(Max);
    wasSaturated = exact > static_cast<Wide>(Max);
    if (next < script.size()) {
      const std::uint8_t key = script[next++];
      key == 32 ? Keys.PressCode(key) : Keys.PressScan(key);
    }
  };
  EXPECT_FALSE(Browse());
  EXPECT_EQ(next, script.size());
  // The walk went past the largest value and came back below it, more than once.
  EXPECT_GT(saturated, 10);
  EXPECT_GT(exactAgain, 3);
}

TEST_F(BrowserTest, EscLeavesWithTheBarColoursAndTheCursorAfterTheBar) {
  MakeCatalogue(5);
  Play("dd\rlfxe");
  EXPECT_TRUE(Browse());
  EXPECT_TRUE(PanelShows(1, 3));
  EXPECT_EQ(P.Screen.Foreground(), 0);
  EXPECT_EQ(P.Screen.Background(), 7);
  EXPECT_EQ(P.CurrentEntry, &Entry(3));
  EXPECT_EQ(P.TaggedCount, 0);
}

// Sizes too wide for their 8 columns: up to 10 digits the row grows to the right as usual; beyond
// that it gives up blanks, so no row or bar reaches the panel's 40th column, the cursor stays on
// the bar's row, and the panel never scrolls by itself.
TEST_F(BrowserTest, OverWideSizesNeverReachThePanelsLastColumn) {
  struct Case {
    std::int64_t Size;
    const char* SizePart;  // window columns 19 onwards of the list row
  };
  for (const Case& c : {
           Case{99999999, "       99999999    "},
           Case{1234567890, "       1234567890    "},
           Case{12345678901, "       12345678901   "},
           Case{123456789012, "       123456789012  "},
           Case{1234567890123, "       1234567890123 "},
           Case{12345678901234, "      12345678901234 "},
           Case{9223372036854775807, " 9223372036854775807 "},
       }) {
    const auto sizes = [&](int k) { return k >= 11 ? c.Size : 7; };
    BrowseAfter(13, Times(10, 'd'), sizes);
    const std::string row = std::string("      ") + NameOf(11) + c.SizePart;
    EXPECT_EQ(CellCodes(G(), 17, 19, 40), row + std::string(40 - row.size(), ' ')) << c.Size;
    EXPECT_EQ(P.Screen.CursorRow(), 11) << c.Size;
    EXPECT_EQ(P.Screen.CursorColumn(), static_cast<int>(row.size())) << c.Size;
    for (std::size_t j = 1; j <= 40; ++j) {
      EXPECT_EQ(G().At(16 + j, 19).Bg, j >= 2 && j < row.size() ? 7 : 0) << c.Size << " column " << j;
    }
    EXPECT_EQ(CellCodes(G(), 17, 9, 12), "      " + NameOf(1).substr(0, 6)) << "the panel scrolled by itself";
    // Tag it and scroll: it moves up as a list row, the next wide entry gets the bar on row 11.
    BrowseAfter(13, Times(10, 'd') + " d", sizes);
    EXPECT_EQ(CellCodes(G(), 17, 18, 40), " \x10" + row.substr(2) + std::string(40 - row.size(), ' ')) << c.Size;
    EXPECT_TRUE(HasListColours(10));
    const std::string next = std::string("      ") + NameOf(12) + c.SizePart;
    EXPECT_EQ(CellCodes(G(), 17, 19, 40), next + std::string(40 - next.size(), ' ')) << c.Size;
    EXPECT_EQ(P.Screen.CursorRow(), 11);
    EXPECT_EQ(P.CurrentEntry, &Entry(12));
    EXPECT_EQ(P.TaggedBytes, c.Size);
    for (int r = 9; r <= 19; ++r) EXPECT_EQ(G().At(56, r).Char, ' ') << c.Size << " row " << r;
  }
}

}  // namespace
