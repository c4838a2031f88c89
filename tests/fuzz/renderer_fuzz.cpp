// Random grid changes, bands moved by a line, redraws after a resize, on terminals of every size
// and kind: after each update a strict terminal model shows exactly the grid and the cursor, and
// no control byte was ever sent as a character.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/renderer.h"
#include "support/terminal_model.h"

namespace {
constexpr TerminalSize Sizes[] = {{80, 25}, {81, 26}, {80, 30}, {100, 25}, {132, 43}};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}
  bool Empty() const { return At >= Size; }
  int Byte() { return At < Size ? Data[At++] : 0; }
  // 1 to `count`.
  int Upto(int count) { return 1 + Byte() % count; }

 private:
  const std::uint8_t* Data;
  std::size_t Size, At = 0;
};

void MoveBand(Grid& g, int left, int top, int right, int bottom, bool up) {
  for (int i = 0; i < bottom - top; ++i) {
    const int row = up ? top + i : bottom - i;
    for (int column = left; column <= right; ++column) g.At(column, row) = g.At(column, up ? row + 1 : row - 1);
  }
  for (int column = left; column <= right; ++column) g.At(column, up ? bottom : top).Char = ' ';
}

void Check(const TerminalModel& t, const Grid& g, int column, int row, TerminalSize size) {
  const std::string differs = ModelDiffers(t, g, column, row, size.Columns > ScreenColumns || size.Rows > ScreenRows);
  if (!differs.empty()) {
    std::fprintf(stderr, "%s\n", differs.c_str());
    std::abort();
  }
}
}  // namespace

// Layout: one byte for the terminal (its size and quirks), then operations of a byte each and
// their arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const int kind = in.Byte();
  const TerminalSize terminal = Sizes[kind % 5];
  const TerminalQuirks quirks{(kind & 8) != 0, (kind & 16) != 0, (kind & 32) != 0};
  TerminalModel t(terminal.Columns, terminal.Rows, quirks);
  ShownState shown;
  Grid g;
  int column = 1, row = 1;
  int updates = 0;
  while (!in.Empty() && updates < 40) {
    switch (in.Byte() % 5) {
      case 0: {  // a run of cells in one rendition
        const int r = in.Upto(ScreenRows), from = in.Upto(ScreenColumns), length = in.Upto(40);
        const Cell c{static_cast<std::uint8_t>(in.Byte()), static_cast<std::uint8_t>(in.Byte() % 16),
                     static_cast<std::uint8_t>(in.Byte() % 8), in.Byte() % 4 == 0};
        for (int x = from; x <= std::min(ScreenColumns, from + length - 1); ++x) g.At(x, r) = c;
        break;
      }
      case 1: {  // a band moved by a line, as the browser's list
        const int left = in.Upto(ScreenColumns), top = in.Upto(ScreenRows - 1);
        const int right = left + in.Byte() % (ScreenColumns - left + 1);
        const int bottom = top + 1 + in.Byte() % (ScreenRows - top);
        MoveBand(g, left, top, right, bottom, in.Byte() % 2 == 0);
        break;
      }
      case 2: column = in.Upto(ScreenColumns), row = in.Upto(ScreenRows); break;
      case 3: shown = ShownState{}; break;  // after a resize: drawn whole
      default:
        t.Play(RenderUpdate(shown, g, column, row, terminal));
        Check(t, g, column, row, terminal);
        ++updates;
    }
  }
  t.Play(RenderUpdate(shown, g, column, row, terminal));
  Check(t, g, column, row, terminal);
  return 0;
}
