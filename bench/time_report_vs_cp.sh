#!/usr/bin/env bash
# "SENDTIME.TXT" for 100,000 tagged entries, written as the program writes it, against cp of a file
# of the same size started as a process (each writing a new file): interleaved pairs, medians and
# their ratio, and a bare write of the finished bytes as the floor. Measures and
# prints; asserts nothing.
# Usage: bench/time_report_vs_cp.sh [BUILD_DIR]   (a build configured with -DKELVANOR_BENCHMARKS=ON)
set -euo pipefail
build=${1:-build-bench}
bench="$build/bench/report_bench"
[ -x "$bench" ] || { echo "no $bench: configure with -DKELVANOR_BENCHMARKS=ON and build" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

KELVANOR_BENCH_DIR=$work "$bench" --benchmark_filter='^TimeReport' --benchmark_format=json >"$work/report.json"
python3 - "$work/report.json" "$(nproc)" <<'PY'
import json, sys
runs = {r["name"].split("/")[0]: r for r in json.load(open(sys.argv[1]))["benchmarks"]}
pair, alone = runs["TimeReportAgainstCp"], runs["TimeReportFile"]
print("SENDTIME.TXT, 100000 tagged entries: %d bytes; %s cores" % (pair["bytes"], sys.argv[2]))
print("  report : %7.2f ms  median of %d, interleaved with cp (%d write calls)"
      % (pair["report_ms"], pair["iterations"], alone["write_calls"]))
print("  cp     : %7.2f ms  median of %d, process start included" % (pair["cp_ms"], pair["iterations"]))
print("  write  : %7.2f ms  median of %d, the finished bytes in one write call (the floor)"
      % (pair["bare_write_ms"], pair["iterations"]))
print("  ratio  : report / cp = %.2f" % pair["ratio"])
PY
