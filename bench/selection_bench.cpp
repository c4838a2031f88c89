// File selection costs: building the Catalogue of a directory of 100,000 files (time and heap per
// entry), and one Down key in the browser inside the window and at its edge (time, cells changed
// and, where the terminal renderer is built in, bytes sent), for 1,000 and 100,000 entries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/primitives.h"
#include "selection/selection.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"

#if __has_include("console/renderer.h")
#include "console/renderer.h"
#define KELVANOR_HAVE_RENDERER 1
#endif

namespace fs = std::filesystem;

namespace {

constexpr int DirectoryFiles = 100000;

// KELVANOR_BENCH_DIR when set (made there when empty, kept afterwards); otherwise a temporary
// directory made once and removed at exit.
class FileDirectory {
 public:
  FileDirectory() {
    if (const char* given = std::getenv("KELVANOR_BENCH_DIR")) {
      Path = given;
    } else {
      Path = fs::temp_directory_path() / ("kelvanor-bench-" + std::to_string(::getpid()));
      Owned = true;
    }
    fs::create_directories(Path);
    if (fs::is_empty(Path)) Fill();
  }
  ~FileDirectory() {
    if (Owned) fs::remove_all(Path);
  }
  fs::path Path;

 private:
  void Fill() {
    for (int k = 1; k <= DirectoryFiles; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "F%07d.DAT", k);
      const int fd = ::open((Path / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const std::string content(1 + k % 97, 'x');
      if (fd < 0 || ::write(fd, content.data(), content.size()) < 0) std::abort();
      ::close(fd);
    }
  }
  bool Owned = false;
};

const FileDirectory& Files() {
  static FileDirectory directory;
  return directory;
}

// Keys from a counter; after the last one the run ends by throwing.
struct ScriptDone {};
class BenchBackend : public ConsoleBackend {
 public:
  using KeyAt = Key (*)(long);
  KeyAt Next = nullptr;
  long Warmup = 0, Keys = 0, Given = 0;
  std::chrono::steady_clock::time_point Start, End;
  // Counted over the measured keys only when Counting is set.
  bool Counting = false;
  long CellsChanged = 0;
  long BytesSent = 0;
  Grid Previous{};
#ifdef KELVANOR_HAVE_RENDERER
  ShownState Shown;
#endif

  void Present(const Grid& grid, int column, int row) override {
    if (!Counting) return;
#ifdef KELVANOR_HAVE_RENDERER
    const long sent = static_cast<long>(RenderUpdate(Shown, grid, column, row).size());
#else
    static_cast<void>(column), static_cast<void>(row);
    const long sent = 0;
#endif
    long changed = 0;
    for (std::size_t i = 0; i < grid.Cells.size(); ++i) changed += !(grid.Cells[i] == Previous.Cells[i]);
    Previous = grid;
    if (Given > Warmup) CellsChanged += changed, BytesSent += sent;
  }
  std::optional<Key> WaitKey() override {
    if (Given == Warmup) Start = std::chrono::steady_clock::now();
    if (Given == Warmup + Keys) {
      End = std::chrono::steady_clock::now();
      throw ScriptDone{};
    }
    return Next(Given++);
  }
  bool TakeBreak() override { return false; }
  void DiscardKeys() override {}
  void Beep() override {}
  void StartTone(unsigned) override {}
  void StopTone() override {}
  void Sleep(std::chrono::milliseconds) override {}
  bool StandardOutputIsScreen() const override { return false; }
  void WriteStandardOutput(std::string_view) override {}
  short WaitReady(int, short events, std::chrono::milliseconds) override { return events; }
};

void BuildCatalogueOfDirectory(benchmark::State& state) {
  const fs::path old = fs::current_path();
  fs::current_path(Files().Path);
  BenchBackend backend;
  long entries = 0;
  double heapPerEntry = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto P = std::make_unique<Program>(backend);
    P->SearchSpec = "*.*";
    const std::size_t heapBefore = ::mallinfo2().uordblks;
    state.ResumeTiming();
    BuildCatalogue(*P);
    state.PauseTiming();
    entries = P->EntryCount - 1;
    heapPerEntry = static_cast<double>(::mallinfo2().uordblks - heapBefore) / entries;
    P.reset();
    state.ResumeTiming();
  }
  fs::current_path(old);
  state.counters["entries"] = static_cast<double>(entries);
  // Seconds per entry (printed with a unit prefix: 2.5u is 2.5 microseconds).
  state.counters["time_per_entry"] = benchmark::Counter(static_cast<double>(entries) * state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["heap_bytes_per_entry"] = heapPerEntry;
  state.counters["sizeof_FileEntry"] = sizeof(FileEntry);
}
BENCHMARK(BuildCatalogueOfDirectory)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A random name of eight and three characters: neighbours in the list share no more than chance
// gives, so that each row costs what it would in a real directory.
std::string VariedName(std::uint64_t& state) {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  std::string name;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>(state >> 33);
  };
  for (int i = 0; i < 8; ++i) name += Letters[next() % (sizeof Letters - 1)];
  name += '.';
  for (int i = 0; i < 3; ++i) name += Letters[next() % 26];
  return name;
}

// A built Catalogue of n entries, without touching the disk: the browser only walks the links.
void MakeCatalogue(Program& P, long n) {
  std::uint64_t state = 2024;
  for (long k = 1; k <= n; ++k) {
    FileEntry& e = P.CatalogueStore.emplace_back();
    P.CatalogueStore.SetName(e, VariedName(state));
    e.Size = 1000 + 7919 * k;
    e.Index = static_cast<std::int32_t>(k);
    e.Next = static_cast<EntryLink>(k % n);
    if (k > 1) e.Prev = static_cast<EntryLink>(k - 2);
  }
  P.FirstEntry = &P.CatalogueStore[0];
  P.EntryCount = static_cast<std::int32_t>(n + 1);
}

Key Down(long) { return Key{0, ScanCode::Down}; }
Key DownUp(long i) { return Key{0, i % 2 == 0 ? ScanCode::Down : ScanCode::Up}; }

// Keys measured per browser run; the window's edge needs ten Downs first to reach row 11.
constexpr long MeasuredKeys = 900;

void RunBrowser(benchmark::State& state, BenchBackend::KeyAt keys, long warmup) {
  const long entries = state.range(0);
  BenchBackend backend;
  Program P(backend);
  MakeCatalogue(P, entries);
  // The screen the browser stands on in a run, so that the cells around its panel are as real.
  ShowTitleFrame(P, TitleMode::KeyHelp);
  backend.Next = keys;
  backend.Warmup = warmup;
  backend.Keys = MeasuredKeys;
  const auto run = [&] {
    backend.Given = 0;
    P.TaggedCount = 0;
    P.TaggedBytes = 0;
    SetColors(P.Screen, 1, 15);
    try {
      BrowseCatalogue(P);
    } catch (const ScriptDone&) {
    }
  };
  for (auto _ : state) {
    run();
    state.SetIterationTime(std::chrono::duration<double>(backend.End - backend.Start).count());
  }
  // Once more, untimed, counting what each key changes and what would go to the terminal.
  backend.Counting = true;
  run();
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["time_per_key"] = benchmark::Counter(static_cast<double>(MeasuredKeys) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["cells_changed_per_key"] = static_cast<double>(backend.CellsChanged) / MeasuredKeys;
#ifdef KELVANOR_HAVE_RENDERER
  state.counters["bytes_sent_per_key"] = static_cast<double>(backend.BytesSent) / MeasuredKeys;
#endif
}

void DownKeyInsideWindow(benchmark::State& state) { RunBrowser(state, DownUp, 0); }
void DownKeyAtWindowEdge(benchmark::State& state) { RunBrowser(state, Down, 10); }
BENCHMARK(DownKeyInsideWindow)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DownKeyAtWindowEdge)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
