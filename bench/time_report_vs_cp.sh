#!/usr/bin/env bash
# "SENDTIME.TXT" for 100,000 tagged entries, written as the program writes it, against cp of a file
# of the same size started as a process (each writing a new file): interleaved pairs, medians and
# their ratio, and a bare write of the finished bytes as the floor; the same stage into /dev/null
# (the formatting alone); and one report per process beside one cp, as a run of the program meets
# it (new memory for its buffers). Measures and prints; asserts nothing.
# Builds the benchmark (Release) first.
# Usage: bench/time_report_vs_cp.sh [BUILD_DIR, default build-bench] [PROCESS_PAIRS, default 21]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
pairs=${2:-21}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target report_bench >/dev/null
bench="$build/bench/report_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

KELVANOR_BENCH_DIR=$work "$bench" --benchmark_filter='^TimeReport(File|Formatting|AgainstCp)' \
  --benchmark_format=json >"$work/report.json"
# The pair above leaves cp-source behind, the copy each process makes.
for _ in $(seq "$pairs"); do
  KELVANOR_BENCH_DIR=$work "$bench" --benchmark_filter='^TimeReportOnce/' --benchmark_format=json >"$work/once.json"
  python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print(b["report_ms"], b["cp_ms"])' \
    "$work/once.json" >>"$work/once.txt"
done
python3 - "$work/report.json" "$work/once.txt" "$(nproc)" <<'PY'
import json, statistics, sys
runs = {r["name"].split("/")[0]: r for r in json.load(open(sys.argv[1]))["benchmarks"]}
pair, alone, formatting = runs["TimeReportAgainstCp"], runs["TimeReportFile"], runs["TimeReportFormatting"]
once = [tuple(map(float, line.split())) for line in open(sys.argv[2])]
once_report = statistics.median(r for r, _ in once)
once_cp = statistics.median(c for _, c in once)
print("SENDTIME.TXT, 100000 tagged entries: %d bytes; %s cores" % (pair["bytes"], sys.argv[3]))
print("  report : %7.2f ms  median of %d, interleaved with cp (%d write calls)"
      % (pair["report_ms"], pair["iterations"], alone["write_calls"]))
print("  cp     : %7.2f ms  median of %d, process start included" % (pair["cp_ms"], pair["iterations"]))
print("  write  : %7.2f ms  median of %d, the finished bytes in one write call (the floor)"
      % (pair["bare_write_ms"], pair["iterations"]))
print("  ratio  : report / cp = %.2f" % pair["ratio"])
print("  format : %7.2f ms  the stage into /dev/null, %.1f ns a line (mean of %d)"
      % (formatting["real_time"], formatting["per_line"] * 1e9, formatting["iterations"]))
print("  one report per process: %.2f ms against cp %.2f ms, median of %d pairs, ratio %.2f"
      % (once_report, once_cp, len(once), once_report / once_cp))
PY
