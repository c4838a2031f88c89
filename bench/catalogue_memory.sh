#!/usr/bin/env bash
# Memory per Catalogue entry of the shipped program: its peak resident memory with the browser
# open on 20 files and on 1,000,000 files, and the growth divided by the entries added; for
# varied 8.3 names and for 30-character names. Prints figures; builds the fixtures once (sparse
# files: inodes, no disk) under $KELVANOR_BENCH_FIXTURES (default /tmp), kept for later runs.
# Usage: bench/catalogue_memory.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target kelvanor browser_probe make_fixture >/dev/null
base=${KELVANOR_BENCH_FIXTURES:-/tmp}

peak_kib() {  # directory
  "$build/bench/browser_probe" "$1" 1 "$build/kelvanor" | sed -n 's/.*peak memory \([0-9]*\) KiB.*/\1/p'
}

for kind in short long; do
  for n in 20 1000000; do
    dir="$base/kelvanor-bench-$n-$kind"
    if [ ! -d "$dir" ]; then mkdir -p "$dir" && "$build/bench/make_fixture" "$dir" "$n" "$kind"; fi
  done
  small=$(peak_kib "$base/kelvanor-bench-20-$kind")
  large=$(peak_kib "$base/kelvanor-bench-1000000-$kind")
  label=$([ "$kind" = short ] && echo "8.3 names" || echo "30-character names")
  awk -v s="$small" -v l="$large" -v label="$label" 'BEGIN {
    printf "%-19s peak %7d KiB at 20 files, %8d KiB at 1,000,000: %.1f bytes per entry\n", label, s, l, (l - s) * 1024 / (1000000 - 20)
  }'
done
