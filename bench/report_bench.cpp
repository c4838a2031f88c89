// Report throughput: "SENDTIME.TXT" for 100,000 tagged entries, and paging the screen report
// through as many.
#include <benchmark/benchmark.h>

#include "console/scripted_backend.h"
#include "platform/text_file.h"
#include "reports/estimate.h"
#include "reports/reports.h"
#include "support/test_catalogue.h"

namespace {

constexpr int Entries = 100000;

std::vector<TestFile> ManyFiles() {
  std::vector<TestFile> files;
  files.reserve(Entries);
  for (int k = 0; k < Entries; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "F%07d.ZIP", k);
    files.push_back({name, 1000 + 7919LL * k});
  }
  return files;
}

// Writes into KELVANOR_BENCH_DIR when set (the comparison script reads the file there).
void TimeReportFile(benchmark::State& state) {
  const char* dir = std::getenv("KELVANOR_BENCH_DIR");
  std::optional<InTempDirectory> temp;
  if (dir == nullptr) {
    temp.emplace("bench");
  } else {
    std::filesystem::current_path(dir);
  }
  ScriptedBackend keys;
  Program P(keys);
  P.Settings.CharsPerSecond = 234;
  MakeCatalogue(P, ManyFiles());
  long writes = 0;
  for (auto _ : state) {
    TextFile report(P.Io);
    WriteTimeReport(P, report);
    writes = report.HostWrites();
  }
  if (P.Io.PendingIoError != 0) state.SkipWithError("the report failed");
  const auto bytes = static_cast<double>(std::filesystem::file_size(TimeReportName));
  state.counters["bytes"] = bytes;
  state.counters["write_calls"] = static_cast<double>(writes);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(TimeReportFile)->Unit(benchmark::kMillisecond);

void ScreenReportPaging(benchmark::State& state) {
  ScriptedBackend keys;
  Program P(keys);
  P.Settings.CharsPerSecond = 234;
  MakeCatalogue(P, ManyFiles());
  const int pages = Entries / 14 + (Entries % 14 > 9 ? 1 : 0) + 1;  // entry pages, then the totals
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < pages; ++i) keys.PressCode(' ');
    state.ResumeTiming();
    ShowScreenReport(P);
  }
  if (keys.KeysLeft() != 0) state.SkipWithError("the report did not wait at every page");
  state.counters["pages"] = pages;
  state.counters["per_page"] =
      benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ScreenReportPaging)->Unit(benchmark::kMillisecond);

}  // namespace
