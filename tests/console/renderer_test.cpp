// The renderer's bytes, played on a small strict terminal model that wraps at once at the right
// edge and knows only the sequences the renderer may send, and compared with the grid.
#include "console/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codepage/cp437.h"
#include "console/scripted_backend.h"

namespace {

class TerminalModel {
 public:
  struct Shown {
    char32_t Char = U'?';
    int Fg = 39, Bg = 49;
    bool Blink = false;
  };

  TerminalModel(int columns, int rows) : Columns(columns), Rows(rows), Cells(columns * rows) {}

  const Shown& At(int column, int row) const { return Cells[(row - 1) * Columns + (column - 1)]; }
  int X = 1, Y = 1;
  bool Scrolled = false;
  bool AutowrapOn = true;
  std::vector<std::string> Faults;

  void Play(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = Sequence(bytes, i);
      } else if (b < 0x20 || b == 0x7F) {
        Control(b);
        ++i;
      } else {
        const std::size_t length = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const std::optional<std::u32string> c = DecodeUtf8(bytes.substr(i, length));
        if (!c || c->size() != 1)
          Faults.push_back("bad UTF-8");
        else
          Print((*c)[0]);
        i += length;
      }
    }
  }

 private:
  Shown& Cell(int column, int row) { return Cells[(row - 1) * Columns + (column - 1)]; }

  void LineFeed() {
    if (Y < Rows) {
      ++Y;
      return;
    }
    Scrolled = true;
    Cells.erase(Cells.begin(), Cells.begin() + Columns);
    Cells.resize(Columns * Rows);
  }

  void Print(char32_t c) {
    Cell(X, Y) = Shown{c, Fg, Bg, Blink};
    if (X < Columns) {
      ++X;
    } else if (AutowrapOn) {
      X = 1;  // at once, as the least forgiving terminals do
      LineFeed();
    }
  }

  void Control(unsigned char b) {
    if (b == '\r')
      X = 1;
    else if (b == '\n')
      LineFeed();
    else if (b == '\b')
      X = X > 1 ? X - 1 : 1;
    else
      Faults.push_back("control byte " + std::to_string(b));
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
    std::vector<int> n;
    std::size_t start = 0;
    const std::string numbers = params.starts_with('?') ? params.substr(1) : params;
    while (start <= numbers.size()) {
      const std::size_t end = std::min(numbers.find(';', start), numbers.size());
      n.push_back(end == start ? 0 : std::stoi(numbers.substr(start, end - start)));
      start = end + 1;
    }
    const auto arg = [&n](std::size_t k) { return k < n.size() && n[k] != 0 ? n[k] : 1; };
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
      case 'J':
        if (params != "2") Faults.push_back("erase " + params);
        for (Shown& c : Cells) c = Shown{U' ', 39, Bg, false};
        break;
      case 'm':
        for (int p : n) {
          if (p == 0)
            Fg = 39, Bg = 49, Blink = false;
          else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
            Fg = p;
          else if (p >= 40 && p <= 47)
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

  int Columns, Rows;
  std::vector<Shown> Cells;
  int Fg = 39, Bg = 49;
  bool Blink = false;
};

// The model shows the grid: every glyph, its colours, and blink where the glyph is not blank.
::testing::AssertionResult ShowsGrid(const TerminalModel& t, const Grid& g, int cursorColumn, int cursorRow) {
  if (!t.Faults.empty()) return ::testing::AssertionFailure() << "terminal saw: " << t.Faults.front();
  if (t.Scrolled) return ::testing::AssertionFailure() << "the terminal scrolled";
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& want = g.At(column, row);
      const TerminalModel::Shown& got = t.At(column, row);
      const bool blank = want.Char == ' ' || want.Char == 0;
      if (got.Char != Cp437ToUnicode(want.Char) || got.Bg != BackgroundSgr(want.Bg) ||
          (!blank && (got.Fg != ForegroundSgr(want.Fg) || got.Blink != want.Blink))) {
        return ::testing::AssertionFailure()
               << "cell " << column << "," << row << " shows U+" << std::hex << int(got.Char) << std::dec << " "
               << got.Fg << "/" << got.Bg << (got.Blink ? "*" : "") << ", the grid holds code " << int(want.Char) << " "
               << int(want.Fg) << "/" << int(want.Bg) << (want.Blink ? "*" : "") << "\n"
               << DumpScreen(g);
      }
    }
  }
  if (t.X != cursorColumn || t.Y != cursorRow) {
    return ::testing::AssertionFailure() << "cursor at " << t.X << "," << t.Y << ", expected " << cursorColumn << ","
                                         << cursorRow;
  }
  return ::testing::AssertionSuccess();
}

Grid Filled(Cell c) {
  Grid g;
  g.Cells.fill(c);
  return g;
}

int CountSgr(std::string_view bytes) {
  int count = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 2)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string_view::npos && bytes[end] == 'm') ++count;
  }
  return count;
}

TEST(RendererTest, UnchangedGridSendsNothing) {
  const Grid g = Filled(Cell{'a', 7, 1, false});
  ShownState shown;
  EXPECT_FALSE(RenderUpdate(shown, g, 5, 5).empty());
  EXPECT_EQ(RenderUpdate(shown, g, 5, 5), "");
  // Blanks differing only in colours nobody can see are no change either.
  Grid blanks = Filled(Cell{' ', 7, 1, false});
  RenderUpdate(shown, blanks, 5, 5);
  blanks.At(3, 3) = Cell{0, 12, 1, true};
  EXPECT_EQ(RenderUpdate(shown, blanks, 5, 5), "");
}

TEST(RendererTest, OneChangedCellIsOneMoveAndItsGlyph) {
  Grid g = Filled(Cell{'a', 7, 0, false});
  ShownState shown;
  RenderUpdate(shown, g, 1, 1);
  g.At(40, 12).Char = 'b';
  EXPECT_EQ(RenderUpdate(shown, g, 1, 1), "\x1b[12;40Hb\x1b[H");
  g.At(41, 12).Char = 201;  // the next cell: no move, and the cursor only steps back one
  EXPECT_EQ(RenderUpdate(shown, g, 41, 12), "\x1b[12;41H\xe2\x95\x94\b");
}

TEST(RendererTest, ControlCodesInCellsNeverReachTheTerminal) {
  Grid g;
  for (int i = 0; i < ScreenColumns * ScreenRows; ++i) {
    const int code = i % 33 == 32 ? 127 : i % 33;
    g.Cells[i] = Cell{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(i % 16),
                      static_cast<std::uint8_t>(i % 8), false};
  }
  ShownState shown;
  const std::string bytes = RenderUpdate(shown, g, 80, 25);
  for (unsigned char b : bytes) {
    // Below 0x20 only the introducer of a sequence and the cursor motions, which the model checks.
    EXPECT_TRUE(b >= 0x20 || b == 0x1B || b == '\r' || b == '\n' || b == '\b') << "byte " << int(b);
  }
  TerminalModel t(80, 25);
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 80, 25));
  EXPECT_EQ(t.At(17, 1).Char, U'\u25BA');  // code 16 is a triangle, not a control
}

TEST(RendererTest, ColoursAreSentOnlyWhenTheyChange) {
  Grid g = Filled(Cell{' ', 7, 0, false});
  ShownState shown;
  TerminalModel t(80, 25);
  t.Play(RenderUpdate(shown, g, 1, 1));
  for (int column = 1; column <= 79; ++column) g.At(column, 10) = Cell{'x', 15, 1, false};
  std::string bytes = RenderUpdate(shown, g, 1, 1);
  EXPECT_EQ(CountSgr(bytes), 1) << bytes;
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 1, 1));

  // Blink on for a run, off again after it, without a reset.
  for (int column = 10; column <= 19; ++column) g.At(column, 10).Blink = true;
  bytes = RenderUpdate(shown, g, 1, 1);
  EXPECT_EQ(bytes.find("\x1b[0"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[5m"), std::string::npos) << bytes;
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 1, 1));
  for (int column = 10; column <= 19; ++column) g.At(column, 10).Blink = false;
  bytes = RenderUpdate(shown, g, 1, 1);
  EXPECT_NE(bytes.find("\x1b[25m"), std::string::npos) << bytes;
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 1, 1));
}

TEST(RendererTest, LastCellIsWrittenWithoutScrolling) {
  Grid g = Filled(Cell{'.', 7, 0, false});
  ShownState shown;
  TerminalModel t(80, 25);
  t.Play(RenderUpdate(shown, g, 1, 1));
  g.At(80, 25) = Cell{'z', 14, 4, false};
  g.At(80, 24) = Cell{'y', 14, 4, false};
  const std::string bytes = RenderUpdate(shown, g, 1, 1);
  t.Play(bytes);
  EXPECT_TRUE(ShowsGrid(t, g, 1, 1));
  EXPECT_TRUE(t.AutowrapOn) << "autowrap left off";
}

TEST(RendererTest, FirstDrawOnALargerTerminalClearsTheRest) {
  TerminalModel t(100, 30);
  for (int row = 1; row <= 30; row += 7) t.Play("\x1b[" + std::to_string(row) + ";70Hjunk left over");
  Grid g = Filled(Cell{'k', 2, 1, false});
  ShownState shown;
  t.Play(RenderUpdate(shown, g, 10, 10, TerminalSize{100, 30}));
  EXPECT_TRUE(ShowsGrid(t, g, 10, 10));
  for (int row = 1; row <= 30; ++row) {
    for (int column = row <= 25 ? 81 : 1; column <= 100; ++column) {
      ASSERT_EQ(t.At(column, row).Char, U' ') << column << "," << row;
      ASSERT_EQ(t.At(column, row).Bg, 49) << column << "," << row;
    }
  }
}

// Random screens and random changes: after every update the terminal shows exactly the grid.
TEST(RendererTest, RandomUpdatesKeepTheTerminalEqualToTheGrid) {
  std::mt19937 random(2024);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{81, 26}, TerminalSize{132, 43}}) {
    TerminalModel t(size.Columns, size.Rows);
    ShownState shown;
    Grid g;
    for (int round = 0; round < 300; ++round) {
      const int changes = pick(0, 3) == 0 ? 0 : pick(1, 40);
      for (int k = 0; k < changes; ++k) {
        // Few colours, so that runs share attributes and the cheap paths are taken.
        const Cell c{static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 255)
                                               : pick(0, 1)    ? ' '
                                                               : 'a' + pick(0, 3)),
                     static_cast<std::uint8_t>(pick(0, 1) ? 15 : pick(0, 15)), static_cast<std::uint8_t>(pick(0, 2)),
                     pick(0, 5) == 0};
        const int row = pick(1, ScreenRows), from = pick(1, ScreenColumns), length = pick(1, 12);
        for (int column = from; column <= std::min(ScreenColumns, from + length - 1); ++column) g.At(column, row) = c;
      }
      if (round == 150) shown = ShownState{};  // as after a resize: drawn whole again
      const int column = pick(1, ScreenColumns), row = pick(1, ScreenRows);
      const std::string bytes = RenderUpdate(shown, g, column, row, size);
      t.Play(bytes);
      ASSERT_TRUE(ShowsGrid(t, g, column, row)) << "round " << round << " on " << size.Columns << " x " << size.Rows;
      if (changes == 0 && round != 0 && round != 150) {
        // Only the cursor may have moved.
        EXPECT_LE(bytes.size(), 9u) << "round " << round;
      }
    }
  }
}

TEST(RendererTest, SizeNoticeFitsOnOneLine) {
  for (const TerminalSize size : {TerminalSize{70, 20}, TerminalSize{20, 5}}) {
    ShownState shown;
    RenderUpdate(shown, Grid{}, 1, 1);
    const std::string bytes = RenderSizeNotice(shown, size);
    EXPECT_FALSE(shown.Cells.has_value());
    const std::string text = bytes.substr(bytes.rfind('J') + 1);
    EXPECT_LT(static_cast<int>(text.size()), size.Columns) << text;
    if (size.Columns == 70) {
      EXPECT_NE(text.find("80 x 25 (now 70 x 20)"), std::string::npos) << text;
    }
  }
}

}  // namespace
