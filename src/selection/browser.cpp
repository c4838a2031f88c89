// The tagging browser: eleven rows of the Catalogue in a black panel, a bar on the current entry,
// Space to tag, Esc to leave. The bar's row is the cursor's row, read back from the console.
#include <string>

#include "console/primitives.h"
#include "selection/host_names.h"
#include "selection/selection.h"
#include "state/program.h"

namespace {

struct Rectangle {
  int Left, Top, Right, Bottom;
};
// The panel is the output window while the browser runs; its shadow lies three columns right and
// two rows down (one at the bottom), and the rows scroll without the panel's first column.
constexpr Rectangle ListPanel{17, 9, 56, 19};
constexpr Rectangle ListShadow{ListPanel.Left + 3, ListPanel.Top + 2, ListPanel.Right + 3, ListPanel.Bottom + 1};
constexpr Rectangle ScrolledRows{ListPanel.Left + 1, ListPanel.Top, ListPanel.Right, ListPanel.Bottom};
constexpr int ListRows = ListPanel.Bottom - ListPanel.Top + 1;
constexpr int PanelColour = 0, ShadowColour = 11;
enum ScrollDirection { ScrollUp = 0, ScrollDown = 1 };
// The panel is 40 columns wide; a row that wrote the 40th would wrap the cursor (and scroll the
// panel on the last row), so no row may reach it.
constexpr std::size_t RowLimit = 39;
constexpr std::size_t SizeColumns = 8;
constexpr std::size_t GapBeforeSize = 7;
constexpr std::size_t BlanksAfterSize = 4;

// Window column 1 onwards: blank, mark, 4 blanks, name, 7 blanks, size right-aligned in 8, 4 blanks.
// A size too wide for that takes its room from the blanks after it and then from the gap before it,
// keeping one blank on each side, so the row ends by column 39 whatever the number.
std::string ListRow(const FileEntry& entry) {
  std::string size = std::to_string(entry.Size);
  if (size.size() < SizeColumns) size.insert(0, SizeColumns - size.size(), ' ');
  const std::size_t fixed = 1 + 1 + 4 + NameCells;  // up to and including the name
  std::size_t after = BlanksAfterSize, gap = GapBeforeSize;
  while (fixed + gap + size.size() + after > RowLimit && after > 1) --after;
  while (fixed + gap + size.size() + after > RowLimit && gap > 1) --gap;
  std::string row = " ";
  row += entry.Mark;
  row.append(4, ' ');
  row += ScreenName(entry.Name());
  row.append(gap, ' ');
  row += size;
  row.append(after, ' ');
  return row;
}

void WriteListRow(Program& P, int row) {
  P.Screen.MoveCursor(1, row);
  P.Screen.WriteGlyphs(ListRow(*P.CurrentEntry));
}

// The list row without its first and last blank; the cursor then rests in the row's last column.
void WriteBar(Program& P, int row) {
  const std::string list = ListRow(*P.CurrentEntry);
  P.Screen.MoveCursor(2, row);
  P.Screen.WriteGlyphs(std::string_view(list).substr(1, list.size() - 2));
}

void MoveBar(Program& P, bool down) {
  const int row = P.Screen.CursorRow();
  SetColors(P.Screen, 0, 15);
  WriteListRow(P, row);
  const int edge = down ? ListRows : 1;
  if (row == edge) {
    P.Screen.ScrollRegion(down ? ScrollUp : ScrollDown, ScrolledRows.Left, ScrolledRows.Top, ScrolledRows.Right,
                          ScrolledRows.Bottom);
  }
  P.CurrentEntry = P.CatalogueStore.Follow(down ? P.CurrentEntry->Next : P.CurrentEntry->Prev);
  SetColors(P.Screen, 15, 0);
  WriteBar(P, row == edge ? row : row + (down ? 1 : -1));
}

// The sizes of the tagged entries but the current one, in ring order.
std::int64_t TaggedBytesOfOthers(Program& P) {
  std::int64_t sum = 0;
  const FileEntry* entry = P.FirstEntry;
  for (std::int32_t step = 1; step < P.EntryCount && entry != nullptr; ++step) {
    if (entry != P.CurrentEntry && entry->Mark == MarkTagged) sum = AddSizes(sum, entry->Size);
    entry = P.CatalogueStore.Follow(entry->Next);
  }
  return sum;
}

}  // namespace

void UpdateTotals(Program& P, bool Tagging) {
  if (Tagging) {
    ++P.TaggedCount;
    P.TaggedBytes = AddSizes(P.TaggedBytes, P.CurrentEntry->Size);
  } else {
    --P.TaggedCount;
    // A total that stopped at the largest value no longer tells what is left without this entry:
    // that is counted again from the marks.
    P.TaggedBytes = P.TaggedBytes == INT64_MAX ? TaggedBytesOfOthers(P) : P.TaggedBytes - P.CurrentEntry->Size;
  }
}

void BrowseCatalogue(Program& P) {
  Console& screen = P.Screen;
  P.CurrentEntry = P.FirstEntry;
  ShadowPanel(screen, ListShadow.Left, ListShadow.Top, ListShadow.Right, ListShadow.Bottom, PanelColour, ShadowColour);
  for (int row = 1;; ++row) {
    WriteListRow(P, row);
    P.CurrentEntry = P.CatalogueStore.Follow(P.CurrentEntry->Next);
    if (row == ListRows || row + 1 == P.EntryCount) break;
  }
  P.CurrentEntry = P.FirstEntry;
  SetColors(screen, 15, 0);
  WriteBar(P, 1);

  for (;;) {
    const std::uint8_t code = screen.ReadKeyCode();
    if (code == 27) return;
    if (code == 32) {
      FileEntry& entry = *P.CurrentEntry;
      const bool tagging = entry.Mark != MarkTagged;
      entry.Mark = tagging ? MarkTagged : MarkUntagged;
      UpdateTotals(P, tagging);
      WriteBar(P, screen.CursorRow());
      continue;
    }
    if (code != 0) continue;
    const std::uint8_t scan = screen.ReadKeyCode();
    if (scan == ScanCode::Up && P.CurrentEntry != P.FirstEntry) {
      MoveBar(P, false);
    } else if (scan == ScanCode::Down && P.CatalogueStore.Follow(P.CurrentEntry->Next) != P.FirstEntry) {
      MoveBar(P, true);
    }
  }
}
