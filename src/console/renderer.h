// Turns the grid into terminal bytes: only the cells that changed since the last update, with the
// cheapest cursor moves and colour changes, and rows moved by the terminal where that is cheaper.
// Pure: it knows the terminal only through ShownState.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"

struct TerminalSize {
  int Columns = ScreenColumns;
  int Rows = ScreenRows;
  bool FitsGrid() const { return Columns >= ScreenColumns && Rows >= ScreenRows; }
};

// What the terminal is known to show. Default-constructed it knows nothing, so the next update
// draws every cell.
struct ShownState {
  std::optional<Grid> Cells;
  int CursorColumn = 0;  // 0: not known (after writing the last column, before the first draw)
  int CursorRow = 0;     // 0: not known
  // The graphic rendition in force, as SGR parameters; not known until the first one is sent.
  bool SgrKnown = false;
  int ForegroundCode = 39;  // 39 is the terminal's default
  int BackgroundCode = 49;
  bool Blink = false;
};

// The bytes of one update from what the terminal shows to the grid with its cursor (screen
// coordinates), ending with the cursor there. Expects output post-processing off (a line feed
// only moves down). Nothing to change gives no bytes.
std::string RenderUpdate(ShownState& shown, const Grid& grid, int cursorColumn, int cursorRow, TerminalSize size = {});

// The one-line request for a larger window, drawn on a cleared terminal in its own colours.
// Leaves `shown` knowing nothing, so the grid is drawn whole when it fits again.
std::string RenderSizeNotice(ShownState& shown, TerminalSize size);

// The SGR foreground and background parameters of the PC colour numbers.
int ForegroundSgr(int colour);
int BackgroundSgr(int colour);
