#!/usr/bin/env bash
# How soon a search of 1,000,000 files can be left: SIGTERM and Ctrl-C sent 100 ms after Enter,
# while the directory is still being read (the page cache dropped first where root may), and the
# time until the process has ended. Prints figures. Usage: bench/search_stop.sh [runs, default 3]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
runs=${1:-3}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target kelvanor browser_probe make_fixture >/dev/null
dir=${KELVANOR_BENCH_FIXTURES:-/tmp}/kelvanor-bench-1000000-short
if [ ! -d "$dir" ]; then mkdir -p "$dir" && "$build/bench/make_fixture" "$dir" 1000000 short; fi
for how in term ctrl-c; do
  for _ in $(seq "$runs"); do
    if [ "$(id -u)" -eq 0 ]; then sync; echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || true; fi
    "$build/bench/browser_probe" --stop "$how" 100 "$dir" 1 "$build/kelvanor" | head -1
  done
done
