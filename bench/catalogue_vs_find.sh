#!/usr/bin/env bash
# Catalogue build against find on the same directory of 100,000 non-empty files: time per entry
# of each and their ratio. Prints figures; passes or fails on nothing but a missing program.
# Builds the benchmark (Release) first. Usage: bench/catalogue_vs_find.sh [BUILD_DIR, default build-bench]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target selection_bench >/dev/null
bench="$build/bench/selection_bench"
runs=${RUNS:-7}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The benchmark fills the empty directory (F0000001.DAT ...), then builds its Catalogue; the
# median of several builds is taken.
csv=$(KELVANOR_BENCH_DIR="$dir" "$bench" --benchmark_filter=BuildCatalogueOfDirectory \
        --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
files=$(find "$dir" -maxdepth 1 -type f -size +0 | wc -l)
build_ms=$(printf '%s\n' "$csv" | awk -F, '/_median"?,/ { print $3; exit }')
heap=$(printf '%s\n' "$csv" | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i ~ /heap_bytes_per_entry/) c = i }
                                     /_median"?,/ { print $c; exit }')

# find on the same, warm, directory: the median of as many runs.
find "$dir" -maxdepth 1 -type f -size +0 -printf '%f %s\n' >/dev/null
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  find "$dir" -maxdepth 1 -type f -size +0 -printf '%f %s\n' >/dev/null
  end=$(date +%s%N)
  times+=($((end - start)))
done
find_ns=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')

awk -v files="$files" -v build_ms="$build_ms" -v find_ns="$find_ns" -v heap="$heap" -v runs="$runs" 'BEGIN {
  build_ns = build_ms * 1e6
  printf "directory: %d non-empty files; medians of %d runs, page cache warm\n", files, runs
  printf "BuildCatalogue:  %8.1f ms  %7.0f ns per entry  %5.1f heap bytes per entry\n", build_ms, build_ns / files, heap
  printf "find -printf:    %8.1f ms  %7.0f ns per entry\n", find_ns / 1e6, find_ns / files
  printf "ratio BuildCatalogue / find: %.2f\n", build_ns / find_ns
}'
