// The grid to terminal bytes: a diff against what the terminal shows, cheapest cursor moves, SGR
// changes only where the attributes change, and a band of rows moved by a line where it shifted.
#include "console/renderer.h"

#include <algorithm>
#include <array>

#include "codepage/cp437.h"

namespace {
// PC colour order (blue is 1, red 4) to the ANSI order (red is 1, blue 4).
constexpr int AnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsBlank(const Cell& c) { return c.Char == ' ' || c.Char == 0; }

// Two cells the terminal draws alike: a blank shows only its background.
bool LooksSame(const Cell& a, const Cell& b) {
  if (IsBlank(a) && IsBlank(b)) return a.Bg == b.Bg;
  return a == b;
}

// The rendition in force draws this cell as it should look.
bool RenditionFits(const ShownState& s, const Cell& c) {
  if (!s.SgrKnown || s.BackgroundCode != BackgroundSgr(c.Bg)) return false;
  return IsBlank(c) || (s.ForegroundCode == ForegroundSgr(c.Fg) && s.Blink == c.Blink);
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

// What a new line shows before it is painted: its blanks' colour depends on the terminal.
constexpr Cell Unknown{' ', 0xFF, 0xFF, false};

// Rows Top to Bottom moving one line up (the top row is lost, the bottom row is new) or down.
struct LineShift {
  int Top = 0, Bottom = 0;
  bool Up = true;
};

class Painter {
 public:
  Painter(ShownState& shown, const Grid& grid, std::string& out, TerminalSize size)
      : S(shown), G(grid), Out(out), Size(size) {}

  void MoveTo(int column, int row) {
    if (S.CursorRow == row && S.CursorColumn == column) return;
    // Absolute position: always valid.
    std::string best = "\x1b[";
    if (row != 1 || column != 1) {
      AppendNumber(best, row);
      if (column != 1) {
        best += ';';
        AppendNumber(best, column);
      }
    }
    best += 'H';
    if (S.CursorRow != 0) {
      std::string vertical;
      if (row > S.CursorRow) {
        // Line feeds never scroll here: the grid's rows all lie on the terminal.
        const int down = row - S.CursorRow;
        vertical = down <= 3 ? std::string(down, '\n') : Csi(down, 'B');
      } else if (row < S.CursorRow) {
        vertical = Csi(S.CursorRow - row, 'A');
      }
      if (vertical.size() < best.size()) {
        const std::string horizontal = Horizontal(S.CursorColumn, column, row);
        if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
      }
    }
    Out += best;
    S.CursorColumn = column, S.CursorRow = row;
  }

  // To any column of the row: for the line operations, which do not care.
  void MoveToRow(int row) {
    if (S.CursorRow == row) return;
    std::string best = row == 1 ? std::string("\x1b[H") : "\x1b[" + std::to_string(row) + "H";
    if (S.CursorRow != 0) {
      const int down = row - S.CursorRow;
      std::string vertical = down > 0 ? (down <= 3 ? std::string(down, '\n') : Csi(down, 'B')) : Csi(-down, 'A');
      if (vertical.size() < best.size()) {
        Out += vertical;
        S.CursorRow = row;
        return;
      }
    }
    Out += best;
    S.CursorColumn = 1, S.CursorRow = row;
  }

  void SetRendition(const Cell& c) {
    if (RenditionFits(S, c)) return;
    // A blank shows only its background, so its foreground and blink may be anything.
    const bool blank = IsBlank(c);
    const int bg = BackgroundSgr(c.Bg);
    struct Choice {
      std::string Params;
      int Fg;
      bool Blink;
    };
    Choice reset{"0", blank ? 39 : ForegroundSgr(c.Fg), !blank && c.Blink};
    if (reset.Fg != 39) reset.Params += ';' + std::to_string(reset.Fg);
    reset.Params += ';' + std::to_string(bg);
    if (reset.Blink) reset.Params += ";5";
    Choice best = reset;
    if (S.SgrKnown) {
      Choice change{"", blank ? S.ForegroundCode : ForegroundSgr(c.Fg), blank ? S.Blink : c.Blink};
      const auto add = [&change](const std::string& p) { change.Params += (change.Params.empty() ? "" : ";") + p; };
      if (change.Fg != S.ForegroundCode) add(std::to_string(change.Fg));
      if (bg != S.BackgroundCode) add(std::to_string(bg));
      if (change.Blink != S.Blink) add(change.Blink ? "5" : "25");
      if (change.Params.size() <= reset.Params.size()) best = change;
    }
    Out += "\x1b[" + best.Params + "m";
    S.SgrKnown = true;
    S.ForegroundCode = best.Fg;
    S.BackgroundCode = bg;
    S.Blink = best.Blink;
  }

  void Put(int column, int row) {
    const Cell& c = G.At(column, row);
    Out += Cp437GlyphUtf8(c.Char);
    if (column < ScreenColumns) {
      S.CursorColumn = column + 1;
      return;
    }
    // Past the last column the cursor either stays or stands beyond it, by terminal and width;
    // with autowrap on at the terminal's right edge, some terminals go to the next row at once.
    S.CursorColumn = 0;
    if (Size.Columns <= ScreenColumns && !WrapOff) S.CursorRow = 0;
  }

  // Autowrap is off until the end of the update.
  void WrapOffForTheUpdate() {
    Out += "\x1b[?7l";
    WrapOff = true;
  }
  void WrapOnAgain() {
    if (WrapOff) Out += "\x1b[?7h";
    WrapOff = false;
  }

  // Deletes a line at one row and inserts one at another: the rows between move by one, and
  // nothing else on the terminal moves, whatever its height. Where the cursor stands on its row
  // afterwards differs between terminals.
  void MoveLines(const LineShift& shift, bool wider) {
    const int deleted = shift.Up ? shift.Top : shift.Bottom;
    const int inserted = shift.Up ? shift.Bottom : shift.Top;
    MoveToRow(deleted);
    Out += "\x1b[M";
    S.CursorColumn = 0;
    if (wider && !(S.SgrKnown && S.BackgroundCode == 49)) {
      // The new line reaches past the grid, where the terminal's own colours must stay.
      Out += "\x1b[m";
      S.SgrKnown = true, S.ForegroundCode = 39, S.BackgroundCode = 49, S.Blink = false;
    }
    MoveToRow(inserted);
    Out += "\x1b[L";
    S.CursorColumn = 0;
    Grid& cells = *S.Cells;
    const auto row = [&cells](int r) {
      return cells.Cells.begin() + static_cast<std::ptrdiff_t>(r - 1) * ScreenColumns;
    };
    if (shift.Up) {
      std::copy(row(shift.Top + 1), row(shift.Bottom + 1), row(shift.Top));
    } else {
      std::copy_backward(row(shift.Top), row(shift.Bottom), row(shift.Bottom + 1));
    }
    std::fill_n(row(inserted), ScreenColumns, Unknown);
  }

 private:
  // From column `from` (0: not known) to `to` on a row whose cells before `to` show right.
  std::string Horizontal(int from, int to, int row) const {
    std::string best = Csi(to, 'G');
    const auto consider = [&best](std::string s) {
      if (s.size() < best.size()) best = std::move(s);
    };
    if (to == 1) consider("\r");
    if (from == to) return "";
    if (from != 0 && to < from) {
      const int back = from - to;
      consider(back <= 3 ? std::string(back, '\b') : Csi(back, 'D'));
    }
    const auto forward = [&](int start, const std::string& prefix) {
      if (start == to) return consider(prefix);
      consider(prefix + Csi(to - start, 'C'));
      // Writing the cells in between again is often shorter than a move over them.
      std::string again = prefix;
      for (int column = start; column < to; ++column) {
        const Cell& c = G.At(column, row);
        if (!S.Cells || !LooksSame(S.Cells->At(column, row), c) || !RenditionFits(S, c)) return;
        again += Cp437GlyphUtf8(c.Char);
        if (again.size() >= best.size()) return;
      }
      consider(again);
    };
    if (from != 0 && to > from) forward(from, "");
    if (to > 1) forward(1, "\r");
    return best;
  }

  ShownState& S;
  const Grid& G;
  std::string& Out;
  TerminalSize Size;
  bool WrapOff = false;
};

// Every cell that differs from what the terminal shows (all of them when `whole`), then the cursor.
void PaintCells(ShownState& shown, const Grid& grid, int cursorColumn, int cursorRow, TerminalSize size, bool whole,
                std::string& out) {
  Painter paint(shown, grid, out, size);
  // Writing the last column of a terminal 80 wide may wrap: on its last row it would scroll, so
  // autowrap is off then; elsewhere the cursor's row is only lost, which costs a few bytes a row
  // and so is worth avoiding when many rows end there.
  bool guard = false;
  if (size.Columns <= ScreenColumns) {
    int edgeRows = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
      if (whole || !LooksSame(shown.Cells->At(ScreenColumns, row), grid.At(ScreenColumns, row))) {
        ++edgeRows;
        guard = guard || (row == ScreenRows && size.Rows <= ScreenRows);
      }
    }
    guard = guard || edgeRows > 2;
  }
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& cell = grid.At(column, row);
      Cell& seen = shown.Cells->At(column, row);
      if (!whole && LooksSame(seen, cell)) continue;
      if (column == ScreenColumns && guard) {
        paint.WrapOffForTheUpdate();
        guard = false;
      }
      paint.MoveTo(column, row);
      paint.SetRendition(cell);
      paint.Put(column, row);
      seen = cell;
    }
  }
  paint.WrapOnAgain();
  paint.MoveTo(cursorColumn, cursorRow);
}

// About what painting a row over what a terminal row shows costs: the glyphs that differ, a move
// for each run of them and a colour change where the rendition changes. Only to find the band
// worth moving; the bytes themselves decide.
int RowCost(const Cell* seen, const Cell* want) {
  int cost = 0;
  bool inRun = false;
  const Cell* last = nullptr;
  for (int column = 0; column < ScreenColumns; ++column) {
    const Cell& c = want[column];
    if (LooksSame(seen[column], c)) {
      inRun = false;
      continue;
    }
    if (!inRun) cost += 6;
    inRun = true;
    cost += static_cast<int>(Cp437GlyphUtf8(c.Char).size());
    if (last != nullptr && (last->Bg != c.Bg || (!IsBlank(c) && (last->Fg != c.Fg || last->Blink != c.Blink)))) {
      cost += 5;
    }
    last = &c;
  }
  return cost;
}

// What deleting and inserting a line cost, with the moves to them.
constexpr int LineMoveCost = 16;

// The band whose move by one line saves most by the estimate, if any saves at all.
std::optional<LineShift> CheapestShift(const ShownState& shown, const Grid& grid) {
  const auto row = [](const Grid& g, int r) { return &g.Cells[static_cast<std::size_t>(r - 1) * ScreenColumns]; };
  std::array<Cell, ScreenColumns> unknown;
  unknown.fill(Unknown);
  // Per row: painted over what it shows, painted new, over what the row below or above showed.
  int same[ScreenRows + 1] = {}, fresh[ScreenRows + 1] = {}, fromBelow[ScreenRows + 1] = {},
                        fromAbove[ScreenRows + 1] = {};
  bool worthLooking = false;
  for (int r = 1; r <= ScreenRows; ++r) {
    same[r] = RowCost(row(*shown.Cells, r), row(grid, r));
    if (same[r] == 0) continue;
    // Only a changed row that would cost less from a neighbour can make a move pay.
    worthLooking = worthLooking || (r < ScreenRows && RowCost(row(*shown.Cells, r + 1), row(grid, r)) < same[r]) ||
                   (r > 1 && RowCost(row(*shown.Cells, r - 1), row(grid, r)) < same[r]);
  }
  if (!worthLooking) return std::nullopt;
  for (int r = 1; r <= ScreenRows; ++r) {
    fresh[r] = RowCost(unknown.data(), row(grid, r));
    if (r < ScreenRows) fromBelow[r] = RowCost(row(*shown.Cells, r + 1), row(grid, r));
    if (r > 1) fromAbove[r] = RowCost(row(*shown.Cells, r - 1), row(grid, r));
  }
  std::optional<LineShift> best;
  int bestSaving = 0;
  // Moving up: rows t to b-1 show what the rows below them showed, row b is new.
  int run = 0, start = 1;
  for (int b = 2; b <= ScreenRows; ++b) {
    const int gain = same[b - 1] - fromBelow[b - 1];
    if (b == 2 || run < 0) {
      run = gain, start = b - 1;
    } else {
      run += gain;
    }
    if (const int saving = run + same[b] - fresh[b] - LineMoveCost; saving > bestSaving) {
      bestSaving = saving, best = LineShift{start, b, true};
    }
  }
  // Moving down: rows t+1 to b show what the rows above them showed, row t is new.
  run = 0, start = ScreenRows;
  for (int t = ScreenRows - 1; t >= 1; --t) {
    const int gain = same[t + 1] - fromAbove[t + 1];
    if (t == ScreenRows - 1 || run < 0) {
      run = gain, start = t + 1;
    } else {
      run += gain;
    }
    if (const int saving = run + same[t] - fresh[t] - LineMoveCost; saving > bestSaving) {
      bestSaving = saving, best = LineShift{t, start, false};
    }
  }
  return best;
}
}  // namespace

int ForegroundSgr(int colour) {
  colour &= 15;
  return colour < 8 ? 30 + AnsiOrder[colour] : 90 + AnsiOrder[colour - 8];
}

int BackgroundSgr(int colour) { return 40 + AnsiOrder[colour & 7]; }

std::string RenderUpdate(ShownState& shown, const Grid& grid, int cursorColumn, int cursorRow, TerminalSize size) {
  if (!shown.Cells) {
    std::string out = "\x1b[?25h";  // the cursor is shown where it stands
    if (size.Columns > ScreenColumns || size.Rows > ScreenRows) {
      // The rest of a larger terminal is cleared once, in its own colours.
      out += "\x1b[0m\x1b[H\x1b[2J";
      shown.SgrKnown = true, shown.ForegroundCode = 39, shown.BackgroundCode = 49, shown.Blink = false;
      shown.CursorColumn = 1, shown.CursorRow = 1;
    }
    shown.Cells = grid;  // every cell is drawn below; the copy only fills the gaps' lookups
    PaintCells(shown, grid, cursorColumn, cursorRow, size, true, out);
    return out;
  }
  ShownState painted = shown;
  std::string out;
  PaintCells(painted, grid, cursorColumn, cursorRow, size, false, out);
  // Where a band of rows has moved by a line, the terminal may move it for fewer bytes.
  if (const std::optional<LineShift> shift = CheapestShift(shown, grid)) {
    ShownState moved = shown;
    std::string bytes;
    Painter(moved, grid, bytes, size).MoveLines(*shift, size.Columns > ScreenColumns);
    PaintCells(moved, grid, cursorColumn, cursorRow, size, false, bytes);
    if (bytes.size() < out.size()) {
      shown = moved;
      return bytes;
    }
  }
  shown = painted;
  return out;
}

std::string RenderSizeNotice(ShownState& shown, TerminalSize size) {
  std::string text = "Please make this window at least 80 x 25 (now " + std::to_string(size.Columns) + " x " +
                     std::to_string(size.Rows) + ").";
  if (size.Columns > 1 && static_cast<int>(text.size()) > size.Columns - 1) text.resize(size.Columns - 1);
  shown = ShownState{};
  return "\x1b[0m\x1b[H\x1b[2J" + text;
}
