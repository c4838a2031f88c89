// A small, strict terminal for the renderer's bytes: it knows only the sequences the renderer may
// send, notes every other byte as a fault, and can play the less forgiving ways real terminals
// differ (wrap at once at the right edge, erase without the current background, where the cursor
// stands after inserting or deleting a line).
#pragma once

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/cp437.h"
#include "console/console.h"
#include "console/renderer.h"

struct TerminalQuirks {
  bool WrapAtOnce = true;        // else the wrap waits for the next character, as xterm's does
  bool EraseInColour = true;     // new blanks take the current background (else the default one)
  bool LineOpsToColumn1 = true;  // inserting or deleting a line puts the cursor in column 1
};

class TerminalModel {
 public:
  struct Shown {
    char32_t Char = U'?';  // never drawn
    int Fg = 39, Bg = 49;
    bool Blink = false;
  };

  TerminalModel(int columns, int rows, TerminalQuirks quirks = {})
      : Columns(columns), Rows(rows), Quirks(quirks), Cells(static_cast<std::size_t>(columns * rows)) {}

  const Shown& At(int column, int row) const { return Cells[Index(column, row)]; }
  int X = 1, Y = 1;
  bool Scrolled = false;
  bool AutowrapOn = true;
  std::vector<std::string> Faults;
  const int Columns, Rows;

  void Play(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = Sequence(bytes, i);
      } else if (b < 0x20 || b == 0x7F) {
        Control(b);
        ++i;
      } else if (b < 0x80) {
        Print(b);
        ++i;
      } else {
        const std::size_t length = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const std::optional<std::u32string> c = DecodeUtf8(bytes.substr(i, length));
        if (!c || c->size() != 1) {
          Faults.push_back("bad UTF-8");
        } else if ((*c)[0] >= 0x80 && (*c)[0] < 0xA0) {
          Faults.push_back("C1 control sent as a character");
        } else {
          Print((*c)[0]);
        }
        i += length;
      }
    }
  }

 private:
  std::size_t Index(int column, int row) const { return static_cast<std::size_t>((row - 1) * Columns + column - 1); }
  Shown& Cell(int column, int row) { return Cells[Index(column, row)]; }
  Shown Blank() const { return Shown{U' ', 39, Quirks.EraseInColour ? Bg : 49, false}; }

  void LineFeed() {
    PendingWrap = false;
    if (Y < Rows) {
      ++Y;
      return;
    }
    Scrolled = true;
    Cells.erase(Cells.begin(), Cells.begin() + Columns);
    Cells.resize(static_cast<std::size_t>(Columns * Rows), Blank());
  }

  void Print(char32_t c) {
    if (PendingWrap) {
      X = 1;
      LineFeed();
    }
    Cell(X, Y) = Shown{c, Fg, Bg, Blink};
    if (X < Columns) {
      ++X;
    } else if (AutowrapOn && Quirks.WrapAtOnce) {
      X = 1;
      LineFeed();
    } else if (AutowrapOn) {
      PendingWrap = true;
    }
  }

  void Control(unsigned char b) {
    if (b == '\r') {
      X = 1, PendingWrap = false;
    } else if (b == '\n') {
      LineFeed();
    } else if (b == '\b') {
      X = X > 1 ? X - 1 : 1, PendingWrap = false;
    } else {
      Faults.push_back("control byte " + std::to_string(b));
    }
  }

  // Rows from `row` down to the bottom move by `count` (positive: down, a blank line comes in at
  // `row`; negative: up, blanks come in at the bottom).
  void ShiftLines(int row, int count) {
    std::vector<Shown> rows(Cells.begin() + static_cast<std::ptrdiff_t>(Index(1, row)), Cells.end());
    const int height = Rows - row + 1;
    for (int r = 0; r < height; ++r) {
      const int from = r - count;
      for (int column = 1; column <= Columns; ++column) {
        Cell(column, row + r) =
            from >= 0 && from < height ? rows[static_cast<std::size_t>(from * Columns + column - 1)] : Blank();
      }
    }
    if (Quirks.LineOpsToColumn1) X = 1;
    PendingWrap = false;
  }

  std::size_t Sequence(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      Faults.push_back("ESC without [");
      return i + 1;
    }
    std::size_t j = i + 2;
    std::string params;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == '?')) {
      params += bytes[j++];
    }
    if (j >= bytes.size()) {
      Faults.push_back("cut sequence");
      return j;
    }
    const char final = bytes[j];
    const std::string numbers = params.starts_with('?') ? params.substr(1) : params;
    std::vector<int> n(1, 0);
    for (char c : numbers) {
      if (c == ';')
        n.push_back(0);
      else if (c >= '0' && c <= '9')
        n.back() = std::min(n.back() * 10 + (c - '0'), 100000);
      else
        Faults.push_back("parameter " + params);
    }
    const auto arg = [&n](std::size_t k) { return k < n.size() && n[k] != 0 ? n[k] : 1; };
    if (final != 'm') PendingWrap = false;
    if (params.starts_with('?')) {
      if (numbers == "7" && (final == 'l' || final == 'h'))
        AutowrapOn = final == 'h';
      else if (numbers != "25" || final != 'h')
        Faults.push_back("mode " + params + final);
      return j + 1;
    }
    switch (final) {
      case 'H': Y = std::min(arg(0), Rows), X = std::min(arg(1), Columns); break;
      case 'A': Y = std::max(1, Y - arg(0)); break;
      case 'B': Y = std::min(Rows, Y + arg(0)); break;
      case 'C': X = std::min(Columns, X + arg(0)); break;
      case 'D': X = std::max(1, X - arg(0)); break;
      case 'G': X = std::min(arg(0), Columns); break;
      case 'L': ShiftLines(Y, std::min(arg(0), Rows - Y + 1)); break;
      case 'M': ShiftLines(Y, -std::min(arg(0), Rows - Y + 1)); break;
      case 'J':
        if (params != "2") Faults.push_back("erase " + params);
        std::fill(Cells.begin(), Cells.end(), Blank());
        break;
      case 't':
        if (params != "8;25;80") Faults.push_back("window operation " + params);
        break;
      case 'm':
        for (int p : n) {
          if (p == 0)
            Fg = 39, Bg = 49, Blink = false;
          else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39)
            Fg = p;
          else if ((p >= 40 && p <= 47) || p == 49)
            Bg = p;
          else if (p == 5 || p == 25)
            Blink = p == 5;
          else
            Faults.push_back("SGR " + std::to_string(p));
        }
        break;
      default: Faults.push_back(std::string("sequence ") + final);
    }
    return j + 1;
  }

  TerminalQuirks Quirks;
  std::vector<Shown> Cells;
  int Fg = 39, Bg = 49;
  bool Blink = false;
  bool PendingWrap = false;
};

// Empty when the model shows the grid (every glyph, its colours, and blink where the glyph is not
// blank) with the cursor there, and nothing beyond the grid but blanks in the terminal's own
// colours when `clearedAround`; else what differs first.
inline std::string ModelDiffers(const TerminalModel& t, const Grid& g, int cursorColumn, int cursorRow,
                                bool clearedAround = false) {
  if (!t.Faults.empty()) return "terminal saw: " + t.Faults.front();
  if (t.Scrolled) return "the terminal scrolled";
  for (int row = 1; row <= t.Rows; ++row) {
    for (int column = 1; column <= t.Columns; ++column) {
      const TerminalModel::Shown& got = t.At(column, row);
      if (column > ScreenColumns || row > ScreenRows) {
        if (clearedAround && (got.Char != U' ' || got.Bg != 49)) {
          std::ostringstream out;
          out << "cell " << column << "," << row << " beyond the grid shows U+" << std::hex << int(got.Char) << std::dec
              << " on " << got.Bg;
          return out.str();
        }
        continue;
      }
      const Cell& want = g.At(column, row);
      const bool blank = want.Char == ' ' || want.Char == 0;
      if (got.Char != Cp437ToUnicode(want.Char) || got.Bg != BackgroundSgr(want.Bg) ||
          (!blank && (got.Fg != ForegroundSgr(want.Fg) || got.Blink != want.Blink))) {
        std::ostringstream out;
        out << "cell " << column << "," << row << " shows U+" << std::hex << int(got.Char) << std::dec << " " << got.Fg
            << "/" << got.Bg << (got.Blink ? "*" : "") << ", the grid holds code " << int(want.Char) << " "
            << int(want.Fg) << "/" << int(want.Bg) << (want.Blink ? "*" : "");
        return out.str();
      }
    }
  }
  if (t.X != cursorColumn || t.Y != cursorRow) {
    std::ostringstream out;
    out << "cursor at " << t.X << "," << t.Y << ", expected " << cursorColumn << "," << cursorRow;
    return out.str();
  }
  return "";
}
