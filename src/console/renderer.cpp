// The grid to terminal bytes: a diff against what the terminal shows, cheapest cursor moves,
// SGR changes only where the attributes change.
#include "console/renderer.h"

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

class Painter {
 public:
  Painter(ShownState& shown, const Grid& grid, std::string& out) : S(shown), G(grid), Out(out) {}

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
    // Past the last column the cursor either stays or stands beyond it, by terminal and width.
    S.CursorColumn = column == ScreenColumns ? 0 : column + 1;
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
};
}  // namespace

int ForegroundSgr(int colour) {
  colour &= 15;
  return colour < 8 ? 30 + AnsiOrder[colour] : 90 + AnsiOrder[colour - 8];
}

int BackgroundSgr(int colour) { return 40 + AnsiOrder[colour & 7]; }

std::string RenderUpdate(ShownState& shown, const Grid& grid, int cursorColumn, int cursorRow, TerminalSize size) {
  std::string out;
  const bool whole = !shown.Cells;
  if (whole) {
    out += "\x1b[?25h";  // the cursor is shown where it stands
    if (size.Columns > ScreenColumns || size.Rows > ScreenRows) {
      // The rest of a larger terminal is cleared once, in its own colours.
      out += "\x1b[0m\x1b[H\x1b[2J";
      shown.SgrKnown = true, shown.ForegroundCode = 39, shown.BackgroundCode = 49, shown.Blink = false;
      shown.CursorColumn = 1, shown.CursorRow = 1;
    }
    shown.Cells = grid;  // every cell is drawn below; the copy only fills the gaps' lookups
  }
  Painter paint(shown, grid, out);
  bool wrapOff = false;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& cell = grid.At(column, row);
      Cell& seen = shown.Cells->At(column, row);
      if (!whole && LooksSame(seen, cell)) continue;
      if (column == ScreenColumns && !wrapOff) {
        // Autowrap off while the last column is written, so the cell (80,25) never scrolls.
        out += "\x1b[?7l";
        wrapOff = true;
      }
      paint.MoveTo(column, row);
      paint.SetRendition(cell);
      paint.Put(column, row);
      seen = cell;
    }
  }
  if (wrapOff) out += "\x1b[?7h";
  paint.MoveTo(cursorColumn, cursorRow);
  return out;
}

std::string RenderSizeNotice(ShownState& shown, TerminalSize size) {
  std::string text = "Please make this window at least 80 x 25 (now " + std::to_string(size.Columns) + " x " +
                     std::to_string(size.Rows) + ").";
  if (size.Columns > 1 && static_cast<int>(text.size()) > size.Columns - 1) text.resize(size.Columns - 1);
  shown = ShownState{};
  return "\x1b[0m\x1b[H\x1b[2J" + text;
}
