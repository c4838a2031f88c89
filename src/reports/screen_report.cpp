// The screen report: the tagged files fourteen to a page inside the title frame, then the totals.
#include <algorithm>

#include "console/primitives.h"
#include "reports/estimate.h"
#include "reports/reports.h"
#include "selection/host_names.h"
#include "shared_screens/shared_screens.h"

namespace {
// Window positions (the window is screen columns 2-78, rows 3-22).
constexpr int FirstEntryRow = 4;
constexpr int LastEntryRow = 17;
constexpr int EntryColumn = 11;
constexpr int PromptColumn = 30, PromptRow = 19;  // "Press Any Key For More"
constexpr int TotalsColumn = 15;
// The totals take rows ScreenRow + 2 to ScreenRow + 6: below this they need a page of their own.
constexpr int LastTotalsRow = 13;

// Only what fits the window's row: an oversized value never wraps onto the next line, and a
// control byte in a file name shows as its glyph instead of moving the cursor.
void WriteInRow(Console& C, const std::string& text) {
  const int room = C.WindowRightEdge() - C.CursorScreenColumn() + 1;
  C.WriteGlyphs(std::string_view(text).substr(0, static_cast<std::size_t>(std::max(room, 0))));
}
}  // namespace

void ShowScreenReport(Program& P) {
  Console& C = P.Screen;
  FullScreen(C);
  ShowTitleFrame(P, TitleMode::Plain);
  C.SetWindow(2, 3, 78, 22);
  int ScreenRow = FirstEntryRow;
  MinutesTotal TotalMinutes;
  WalkCatalogue(P, [&](const FileEntry& entry) {
    const std::optional<double> EntryMinutes = EstimateMinutes(entry.Size, P.Settings.CharsPerSecond);
    C.MoveCursor(EntryColumn, ScreenRow);
    WriteInRow(C, EntryFields(ScreenName(entry.Name()), entry.Size, P.Settings.CharsPerSecond));
    TotalMinutes.Add(EntryMinutes);
    if (++ScreenRow > LastEntryRow) {
      ScreenRow = FirstEntryRow;
      C.MoveCursor(PromptColumn, PromptRow);
      SetColors(C, 15, 1);
      C.WriteText("Press Any Key For More");
      SetColors(C, 1, 15);
      C.ReadKeyCode();
      C.ClearWindow();
    }
  });
  if (ScreenRow > LastTotalsRow) {
    ScreenRow = FirstEntryRow;
    C.MoveCursor(PromptColumn, PromptRow);
    C.WriteText("Press Any Key For More ");
    C.ReadKeyCode();
    C.ClearWindow();
  }
  C.MoveCursor(TotalsColumn, ScreenRow + 2);
  WriteInRow(C, std::string(TaggedCountLabel) + WholeNumberField(P.TaggedCount, 10));
  C.MoveCursor(TotalsColumn, ScreenRow + 3);
  WriteInRow(C, std::string(TaggedBytesLabel) + WholeNumberField(P.TaggedBytes, 10));
  C.MoveCursor(TotalsColumn, ScreenRow + 4);
  WriteInRow(C, std::string(TotalMinutesLabel) + MinutesField(TotalMinutes.Value(), 10, 1) + " Minutes");
  C.MoveCursor(25, ScreenRow + 6);
  SetColors(C, 15, 1);
  C.WriteText(" Press Any Key to Continue ");
  SetColors(C, 1, 15);
  C.ReadKeyCode();
  FullScreen(C);
}
