// Report throughput: "SENDTIME.TXT" for 100,000 tagged entries, alone, into /dev/null, interleaved
// with cp of a file of the same size and once per process beside it, and paging the screen report
// through as many.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <optional>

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

// Works in KELVANOR_BENCH_DIR when set, otherwise in a temporary directory of its own.
class BenchDirectory {
 public:
  BenchDirectory() {
    if (const char* dir = std::getenv("KELVANOR_BENCH_DIR")) {
      std::filesystem::current_path(dir);
    } else {
      Temp.emplace("bench");
    }
  }

 private:
  std::optional<InTempDirectory> Temp;
};

void TimeReportFile(benchmark::State& state) {
  BenchDirectory here;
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

// The same stage with "SENDTIME.TXT" a link to /dev/null: the formatting and the calls that hand
// it on, without the disk.
void TimeReportFormatting(benchmark::State& state) {
  BenchDirectory here;
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::create_directories("formatting-only");
  std::filesystem::current_path("formatting-only");
  std::filesystem::remove(TimeReportName);
  std::filesystem::create_symlink("/dev/null", TimeReportName);
  ScriptedBackend keys;
  Program P(keys);
  P.Settings.CharsPerSecond = 234;
  MakeCatalogue(P, ManyFiles());
  for (auto _ : state) WriteTimeReport(P);
  if (P.Io.PendingIoError != 0) state.SkipWithError("the report failed");
  state.counters["per_line"] =
      benchmark::Counter(Entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  std::filesystem::current_path(old);
}
BENCHMARK(TimeReportFormatting)->Unit(benchmark::kMillisecond);

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// cp-source copied to cp-copy by cp started as a process of its own (no shell): milliseconds.
std::optional<double> TimeCp() {
  char* arguments[] = {const_cast<char*>("cp"), const_cast<char*>("cp-source"), const_cast<char*>("cp-copy"), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  if (::posix_spawnp(&child, "cp", nullptr, nullptr, arguments, environ) != 0 ||
      ::waitpid(child, &status, 0) != child || status != 0) {
    return std::nullopt;
  }
  return MillisecondsSince(start);
}

// The report as the program writes it (WriteTimeReport, which opens the file itself) and cp of a
// file of the same size started as a process of its own (no shell), one after the other in every
// iteration, so both see the same machine; the medians and their ratio are the counters. Each
// writes a new file: the old one is removed before the clock starts, so neither pays for
// emptying a file whose pages the kernel is still writing back.
void TimeReportAgainstCp(benchmark::State& state) {
  BenchDirectory here;
  ScriptedBackend keys;
  Program P(keys);
  P.Settings.CharsPerSecond = 234;
  MakeCatalogue(P, ManyFiles());
  WriteTimeReport(P);
  std::filesystem::copy_file(TimeReportName, "cp-source", std::filesystem::copy_options::overwrite_existing);
  // The floor: the finished bytes written in one call to a file of their own.
  const std::string finished = FileBytes(TimeReportName);
  std::vector<double> report, copy, bare;
  for (auto _ : state) {
    for (const char* old : {TimeReportName, "cp-copy", "bare-copy"}) std::filesystem::remove(old);
    auto start = std::chrono::steady_clock::now();
    WriteTimeReport(P);
    report.push_back(MillisecondsSince(start));
    const std::optional<double> copied = TimeCp();
    if (!copied) {
      state.SkipWithError("cp failed");
      break;
    }
    copy.push_back(*copied);
    start = std::chrono::steady_clock::now();
    const int fd = ::open("bare-copy", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, finished.data(), finished.size()) != static_cast<ssize_t>(finished.size()) ||
        ::close(fd) != 0) {
      state.SkipWithError("the bare write failed");
      break;
    }
    bare.push_back(MillisecondsSince(start));
  }
  if (P.Io.PendingIoError != 0) state.SkipWithError("the report failed");
  if (report.empty() || copy.empty() || bare.empty()) return;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(TimeReportName));
  state.counters["report_ms"] = Median(report);
  state.counters["cp_ms"] = Median(copy);
  state.counters["ratio"] = Median(report) / Median(copy);
  state.counters["bare_write_ms"] = Median(bare);
}
BENCHMARK(TimeReportAgainstCp)->Iterations(41)->Unit(benchmark::kMillisecond);

// One report in a process of its own, as a run of the program writes it: there its buffers are
// new memory, which the loop above takes over from one iteration to the next. Then cp of the
// report of the run before (cp-source, left by TimeReportAgainstCp), as a process.
// bench/time_report_vs_cp.sh starts this once per process.
void TimeReportOnce(benchmark::State& state) {
  BenchDirectory here;
  if (!std::filesystem::exists("cp-source")) {
    state.SkipWithError("no cp-source: run TimeReportAgainstCp in this directory first");
    return;
  }
  ScriptedBackend keys;
  Program P(keys);
  P.Settings.CharsPerSecond = 234;
  MakeCatalogue(P, ManyFiles());
  double report = 0, copy = 0;
  for (auto _ : state) {
    for (const char* old : {TimeReportName, "cp-copy"}) std::filesystem::remove(old);
    const auto start = std::chrono::steady_clock::now();
    WriteTimeReport(P);
    report = MillisecondsSince(start);
    const std::optional<double> copied = TimeCp();
    if (!copied) {
      state.SkipWithError("cp failed");
      return;
    }
    copy = *copied;
  }
  if (P.Io.PendingIoError != 0) state.SkipWithError("the report failed");
  state.counters["report_ms"] = report;
  state.counters["cp_ms"] = copy;
}
BENCHMARK(TimeReportOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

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
