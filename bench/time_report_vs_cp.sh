#!/usr/bin/env bash
# "SENDTIME.TXT" for 100,000 tagged entries side by side with cp of a file of the same size.
# Measures and prints; asserts nothing.
# Usage: bench/time_report_vs_cp.sh [BUILD_DIR]   (a build configured with -DKELVANOR_BENCHMARKS=ON)
set -euo pipefail
build=${1:-build-bench}
bench="$build/bench/report_bench"
[ -x "$bench" ] || { echo "no $bench: configure with -DKELVANOR_BENCHMARKS=ON and build" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

KELVANOR_BENCH_DIR=$work "$bench" --benchmark_filter=TimeReportFile --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/report.json"
read -r report_ms writes bytes < <(python3 - "$work/report.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = next(r for r in runs if r.get("aggregate_name") == "median")
print(median["real_time"], int(median["write_calls"]), int(median["bytes"]))
PY
)

copies=20
cp "$work/SENDTIME.TXT" "$work/source"
start=$(date +%s%N)
for _ in $(seq $copies); do cp "$work/source" "$work/copy"; done
end=$(date +%s%N)
cp_ms=$(python3 -c "print(($end - $start) / 1e6 / $copies)")

cp_calls="(strace not installed)"
if command -v strace >/dev/null; then
  cp_calls=$(strace -f -c -e trace=write,copy_file_range,sendfile cp "$work/source" "$work/copy" 2>&1 >/dev/null |
             awk '$NF ~ /^(write|copy_file_range|sendfile)$/ { printf "%s %s ", $4, $NF }')
fi

printf 'SENDTIME.TXT, 100000 tagged entries: %d bytes\n' "$bytes"
printf '  report : %8.2f ms  %d write calls (median of 5)\n' "$report_ms" "$writes"
printf '  cp     : %8.2f ms  per copy, process start included (mean of %d); calls: %s\n' "$cp_ms" "$copies" "$cp_calls"
python3 -c "print('  ratio  : report / cp = %.2f' % ($report_ms / $cp_ms))"
