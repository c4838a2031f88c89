// Bytes sent to the terminal per update, and the glyph bytes of the changed cells alone, for the
// updates a run is made of: the first full about screen, one changed row, and no change.
#include <benchmark/benchmark.h>

#include "codepage/cp437.h"
#include "console/renderer.h"
#include "console/scripted_backend.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"

namespace {

Grid AboutScreen() {
  ScriptedBackend keys;
  keys.PressCode(13);
  Program P(keys);
  ShowAboutScreen(P);
  return P.Screen.Screen();
}

Grid TitleFrame() {
  ScriptedBackend keys;
  Program P(keys);
  ShowTitleFrame(P, TitleMode::KeyHelp);
  return P.Screen.Screen();
}

// What the changed cells would cost if only their glyphs were sent.
std::size_t GlyphBytes(const std::optional<Grid>& before, const Grid& after) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < after.Cells.size(); ++i) {
    if (!before || !(before->Cells[i] == after.Cells[i])) bytes += Cp437GlyphUtf8(after.Cells[i].Char).size();
  }
  return bytes;
}

void Report(benchmark::State& state, std::size_t sent, std::size_t glyphs) {
  state.counters["bytes_sent"] = static_cast<double>(sent);
  state.counters["glyph_bytes"] = static_cast<double>(glyphs);
  state.counters["overhead_pct"] = glyphs == 0 ? 0.0 : 100.0 * (static_cast<double>(sent) - glyphs) / glyphs;
}

// The update from `from` (nothing: the first draw) to `to`, rendered again and again.
void Measure(benchmark::State& state, const std::optional<Grid>& from, const Grid& to, int column, int row,
             TerminalSize size = {}) {
  ShownState start;
  if (from) RenderUpdate(start, *from, 53, 24, size);
  std::size_t sent = 0;
  for (auto _ : state) {
    ShownState shown = start;
    const std::string bytes = RenderUpdate(shown, to, column, row, size);
    sent = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  Report(state, sent, GlyphBytes(from, to));
}

void FirstFullAboutScreen(benchmark::State& state) { Measure(state, std::nullopt, AboutScreen(), 53, 24); }
BENCHMARK(FirstFullAboutScreen);

void FirstFullAboutScreenOnLargerTerminal(benchmark::State& state) {
  Measure(state, std::nullopt, AboutScreen(), 53, 24, TerminalSize{120, 40});
}
BENCHMARK(FirstFullAboutScreenOnLargerTerminal);

// One row of the about screen rewritten in other text and colours, as a list's highlighted line.
void OneChangedRow(benchmark::State& state) {
  const Grid before = AboutScreen();
  Grid after = before;
  const std::string_view text = "  FILENAME.ZIP     123456   12.34 minutes                                    ";
  for (int column = 8; column <= 65; ++column) {
    after.At(column, 12) = Cell{static_cast<std::uint8_t>(text[column - 8]), 0, 7, false};
  }
  Measure(state, before, after, 53, 24);
}
BENCHMARK(OneChangedRow);

void OneWholeRow(benchmark::State& state) {
  const Grid before = AboutScreen();
  Grid after = before;
  for (int column = 1; column <= ScreenColumns; ++column) after.At(column, 12) = Cell{'#', 14, 4, false};
  Measure(state, before, after, 53, 24);
}
BENCHMARK(OneWholeRow);

void NoChange(benchmark::State& state) {
  const Grid screen = AboutScreen();
  Measure(state, screen, screen, 53, 24);
}
BENCHMARK(NoChange);

// From the about screen to the title frame with key help: a whole new screen.
void AboutScreenToTitleFrame(benchmark::State& state) { Measure(state, AboutScreen(), TitleFrame(), 1, 1); }
BENCHMARK(AboutScreenToTitleFrame);

}  // namespace
