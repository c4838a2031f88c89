// The screen report page by page: every cell and colour of each screen that waits for a key.
#include <gtest/gtest.h>

#include <vector>

#include "console/scripted_backend.h"
#include "reports/reports.h"
#include "shared_screens/shared_screens.h"
#include "support/screen_picture.h"
#include "support/screen_test.h"
#include "support/test_catalogue.h"

namespace {

// Keeps the grid as it stood at each key wait.
class RecordingBackend : public ScriptedBackend {
 public:
  // The base class runs first, so the scripted behaviour stays as it is. The grid is then stored
  // as a copy, because the program goes on drawing after the wait and a reference would show only
  // the latest screen.
  void Present(const Grid& grid, int column, int row) override {
    ScriptedBackend::Present(grid, column, row);
    Shown.push_back(grid);
  }
  // One grid per wait, oldest first. It grows for as long as the backend lives, so tests that run
  // several cases clear it between them.
  std::vector<Grid> Shown;
};

// Foreground first, then background.
constexpr Colours WhiteOnBlue{15, 1};
constexpr Colours BlueOnGrey{1, 7};

// The title frame, then text at window positions (window (2,3)-(78,22)).
class Picture {
 public:
  // Turns window positions into screen positions. The window's top left cell (1,1) is screen cell
  // (2,3), hence one column and two rows more: window (11,4), where the first entry goes, is
  // screen (12,6).
  void Put(int column, int row, std::string_view text, Colours c = WhiteOnBlue) {
    picture::Put(G, column + 1, row + 2, text, c);
  }
  // Starting from the full frame means that a comparison also covers the cells no test has written
  // to, so stray output is caught.
  Grid G = picture::Parse(picture::TitleFramePicture);
};

using picture::SameScreen;

// File k is 14040 * k bytes long, which is exactly k minutes at rate 234: file 3 shows 42120 and
// 3.0. The names have 12 characters and need no padding. Names and sizes must agree with those of
// NumberedFiles.
std::string EntryLine(int k) {
  char line[80];
  std::snprintf(line, sizeof line, "FILE%04d.ZIP      %9d Bytes  for     %5.1f Minutes ", k, 14040 * k, double(k));
  return line;
}

class ScreenReportTest : public ::testing::Test {
 protected:
  // Must stay declared before P, which is built from it; members are created in this order and
  // destroyed in reverse.
  RecordingBackend Keys;
  Program P{Keys};
};

// What one screen is expected to hold. A page has either a prompt for more or the totals, and the
// totals may stand on a page without entries.
struct Page {
  int FirstEntry;  // number of the first entry line, 0 for none
  int Entries;
  enum { NoPrompt, Highlighted, Plain } Prompt;
  int TotalsRow;  // window row of the first total, 0 for none
};

// A page takes up to 14 entries, in window rows 4 to 17. Totals start at row 6 plus the entries on
// their page, as with 9 entries at row 15. They share a page with at most 9 in these cases: from
// 10 to 13 a plain prompt comes first, and a full page of 14 has the highlighted one. When the
// last page is full, as with 14 or 28, the totals get a page of their own.
TEST_F(ScreenReportTest, PagesForEachCountOfTaggedEntries) {
  struct Case {
    int Tagged;
    std::vector<Page> Pages;
  };
  const std::vector<Case> cases = {
      {0, {{0, 0, Page::NoPrompt, 6}}},
      {9, {{1, 9, Page::NoPrompt, 15}}},
      {10, {{1, 10, Page::Plain, 0}, {0, 0, Page::NoPrompt, 6}}},
      {13, {{1, 13, Page::Plain, 0}, {0, 0, Page::NoPrompt, 6}}},
      {14, {{1, 14, Page::Highlighted, 0}, {0, 0, Page::NoPrompt, 6}}},
      {15, {{1, 14, Page::Highlighted, 0}, {15, 1, Page::NoPrompt, 7}}},
      {28, {{1, 14, Page::Highlighted, 0}, {15, 14, Page::Highlighted, 0}, {0, 0, Page::NoPrompt, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tagged entries: " + std::to_string(c.Tagged));
    Keys.Shown.clear();
    // Untagged entries first, in the middle and last are passed over.
    std::vector<TestFile> files = NumberedFiles(c.Tagged);
    // The small odd sizes would show up in the byte total if an untagged file were counted.
    files.insert(files.begin(), {"SKIPPED1.TXT", 5, false});
    // The 1 steps over the entry just put in front. With 9 tagged files this is index 5, after
    // four of them; with none it is the end of the list, which is still a valid place to insert.
    files.insert(files.begin() + 1 + c.Tagged / 2, {"SKIPPED2.TXT", 6, false});
    files.push_back({"SKIPPED3.TXT", 7, false});
    MakeCatalogue(P, files);
    P.Settings.CharsPerSecond = 234;
    // One key for each expected page, so a report that waits once too seldom leaves a key over. A
    // letter serves as well as Enter.
    for (std::size_t i = 0; i < c.Pages.size(); ++i) Keys.PressCode('x');
    ShowScreenReport(P);
    EXPECT_EQ(Keys.KeysLeft(), 0u);
    // Has to stop the test on a mismatch, since the loop below uses the page number as an index
    // into the recorded screens.
    ASSERT_EQ(Keys.Shown.size(), c.Pages.size());
    for (std::size_t i = 0; i < c.Pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const Page& page = c.Pages[i];
      Picture expected;
      // Entries restart at row 4 on every page while their numbers run on: with 15 tagged, the
      // second page shows file 15 in row 4.
      for (int line = 0; line < page.Entries; ++line) expected.Put(11, 4 + line, EntryLine(page.FirstEntry + line));
      if (page.Prompt == Page::Highlighted) expected.Put(30, 19, "Press Any Key For More", BlueOnGrey);
      if (page.Prompt == Page::Plain) expected.Put(30, 19, "Press Any Key For More ");
      if (page.TotalsRow != 0) {
        char value[80];
        std::snprintf(value, sizeof value, "Total Files Tagged...........: %10d", c.Tagged);
        expected.Put(15, page.TotalsRow, value);
        // Sizes 14040 * 1 to 14040 * n sum to 14040 * n(n + 1) / 2, and the minutes to n(n + 1) /
        // 2. For 9 files that is 631800 bytes and 45.0 minutes.
        std::snprintf(value, sizeof value, "Total Cumulative Bytes Is....: %10d",
                      14040 * c.Tagged * (c.Tagged + 1) / 2);
        expected.Put(15, page.TotalsRow + 1, value);
        std::snprintf(value, sizeof value, "Total Time For All Files.....: %10.1f Minutes",
                      c.Tagged * (c.Tagged + 1) / 2.0);
        expected.Put(15, page.TotalsRow + 2, value);
        expected.Put(25, page.TotalsRow + 4, " Press Any Key to Continue ", BlueOnGrey);
      }
      EXPECT_TRUE(SameScreen(Keys.Shown[i], expected.G));
    }
    // Back to the whole screen, white on blue.
    EXPECT_EQ(P.Screen.WindowLeftEdge(), 1);
    EXPECT_EQ(P.Screen.WindowBottomEdge(), 25);
    EXPECT_EQ(P.Screen.Foreground(), 15);
    EXPECT_EQ(P.Screen.Background(), 1);
  }
}

TEST_F(ScreenReportTest, OneExtendedKeyPassesTwoPrompts) {
  MakeCatalogue(P, NumberedFiles(28));
  P.Settings.CharsPerSecond = 234;
  Keys.PressScan(ScanCode::Down);  // codes 0 and 80: the first page's prompt and the second's
  Keys.PressCode(13);
  ShowScreenReport(P);
  EXPECT_EQ(Keys.KeysLeft(), 0u);
  // The report has three pages here, but the second prompt finds code 80 already there and never
  // waits, so its screen is not recorded. The second grid is therefore the page with the totals.
  ASSERT_EQ(Keys.Shown.size(), 2u);
  Picture totals;
  totals.Put(15, 6, "Total Files Tagged...........:         28");
  totals.Put(15, 7, "Total Cumulative Bytes Is....:    5700240");
  totals.Put(15, 8, "Total Time For All Files.....:      406.0 Minutes");
  totals.Put(25, 10, " Press Any Key to Continue ", BlueOnGrey);
  EXPECT_TRUE(SameScreen(Keys.Shown[1], totals.G));
}

// Rate 1 makes a minute only 60 bytes, which pushes the minutes well past their five columns. A
// long name is cut to 12 characters here, its first four, a tilde and its last seven, while the
// file report writes it whole.
TEST_F(ScreenReportTest, LongNamesAndOversizedValuesStayInTheirRow) {
  MakeCatalogue(P, {{"transfer-log-2026.txt", 1234567}, {"caf\xC3\xA9.txt", 99999}, {"SPARSE.IMG", 10000000000000}});
  P.Settings.CharsPerSecond = 1;
  Keys.PressCode(13);
  ShowScreenReport(P);
  ASSERT_EQ(Keys.Shown.size(), 1u);
  Picture expected;
  expected.Put(11, 4, "tran~026.txt        1234567 Bytes  for     20576.1 Minutes ");
  expected.Put(11, 5, "caf\x82.txt              99999 Bytes  for     1666.7 Minutes ");
  // 71 characters from window column 11: cut at the window's edge, nothing on the row below.
  expected.Put(11, 6, "SPARSE.IMG        10000000000000 Bytes  for     166666666666.7 Minu");
  // Ten trillion has 14 digits, so the byte total outgrows its ten columns too and is printed
  // whole. The cut entry line has not moved the totals: they start at row 6 + 3.
  expected.Put(15, 9, "Total Files Tagged...........:          3");
  expected.Put(15, 10, "Total Cumulative Bytes Is....: 10000001334566");
  expected.Put(15, 11, "Total Time For All Files.....: 166666688909.4 Minutes");
  expected.Put(25, 13, " Press Any Key to Continue ", BlueOnGrey);
  EXPECT_TRUE(SameScreen(Keys.Shown[0], expected.G));
}

// Carriage return, line feed, backspace and bell each have to fill one cell like a letter. If they
// were obeyed, the cursor would move and the rest of the line would land elsewhere.
TEST_F(ScreenReportTest, ControlBytesInNamesAreShownNotObeyed) {
  MakeCatalogue(P, {{"a\r\n\b\a.txt", 14040}, {"\xFF\r\nb", 28080}});
  P.Settings.CharsPerSecond = 234;
  Keys.PressCode(13);
  ShowScreenReport(P);
  ASSERT_EQ(Keys.Shown.size(), 1u);
  EXPECT_EQ(Keys.Beeps, 0);
  Picture expected;
  expected.Put(11, 4, std::string("a\r\n\b\a.txt         ") + "    14040 Bytes  for       1.0 Minutes ");
  // The byte 0xFF is no valid UTF-8 and comes through as one character. The name thus counts four,
  // and eight blanks pad it to 12.
  expected.Put(11, 5, std::string("\xFF\r\nb              ") + "    28080 Bytes  for       2.0 Minutes ");
  expected.Put(15, 8, "Total Files Tagged...........:          2");
  expected.Put(15, 9, "Total Cumulative Bytes Is....:      42120");
  expected.Put(15, 10, "Total Time For All Files.....:        3.0 Minutes");
  expected.Put(25, 12, " Press Any Key to Continue ", BlueOnGrey);
  EXPECT_TRUE(SameScreen(Keys.Shown[0], expected.G));
}

// Both expected screens are finished before the loop, as its rows only refer to them. Without an
// estimate the layout holds: n/a is right-aligned in the same columns, and sizes and byte totals
// are unaffected.
TEST_F(ScreenReportTest, RateOfZeroOrBelowShowsNoEstimate) {
  Picture tagged;
  tagged.Put(11, 4, "ARC.ZIP             1234567 Bytes  for       n/a Minutes ");
  tagged.Put(11, 5, "README.TXT            99999 Bytes  for       n/a Minutes ");
  tagged.Put(15, 8, "Total Files Tagged...........:          2");
  tagged.Put(15, 9, "Total Cumulative Bytes Is....:    1334566");
  tagged.Put(15, 10, "Total Time For All Files.....:        n/a Minutes");
  tagged.Put(25, 12, " Press Any Key to Continue ", BlueOnGrey);
  // Nothing tagged: no division takes place, and the total is 0.0.
  Picture none;
  none.Put(15, 6, "Total Files Tagged...........:          0");
  none.Put(15, 7, "Total Cumulative Bytes Is....:          0");
  none.Put(15, 8, "Total Time For All Files.....:        0.0 Minutes");
  none.Put(25, 10, " Press Any Key to Continue ", BlueOnGrey);
  struct Case {
    std::int16_t Rate;
    bool Tagged;
    // A reference, so the two pictures above must outlive the rows; it also spares a copy of a
    // whole grid per row.
    const Picture& Expected;
  };
  for (const Case& c :
       {Case{0, true, tagged}, Case{-32768, true, tagged}, Case{0, false, none}, Case{-1, false, none}}) {
    SCOPED_TRACE(std::to_string(c.Rate) + (c.Tagged ? ", tagged" : ", nothing tagged"));
    // The backend is shared by all rows. Without this the first grid would still be that of the
    // first row.
    Keys.Shown.clear();
    MakeCatalogue(P, {{"ARC.ZIP", 1234567, c.Tagged}, {"README.TXT", 99999, c.Tagged}});
    P.Settings.CharsPerSecond = c.Rate;
    // Two entries leave room for the totals on the same page, so one key ends the report.
    Keys.PressCode(13);
    ShowScreenReport(P);
    ASSERT_EQ(Keys.Shown.size(), 1u);
    EXPECT_TRUE(SameScreen(Keys.Shown[0], c.Expected.G));
  }
}

}  // namespace
