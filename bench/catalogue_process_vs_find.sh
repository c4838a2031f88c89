#!/usr/bin/env bash
# The Catalogue of 100,000 files with varied 8.3 names, built by a process of its own as the
# program builds it after Enter, against find on the same directory: interleaved pairs, medians and
# the ratio, warm page cache; then the same with the page cache dropped before every run (root
# only; no goal there), and on one CPU. Prints figures; fails on nothing but a missing program.
# Usage: bench/catalogue_process_vs_find.sh [pairs, default 11]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
pairs=${1:-11}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target catalogue_probe make_fixture >/dev/null
dir=${KELVANOR_BENCH_FIXTURES:-/tmp}/kelvanor-bench-100k-short
if [ ! -d "$dir" ]; then mkdir -p "$dir" && "$build/bench/make_fixture" "$dir" 100000 short; fi

# Wall time of one command in microseconds, without a fork for the clock.
elapsed() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $(((${end/./} - ${start/./})))
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

run_pairs() {  # label, then a command run before each measured one (or "true")
  local label=$1 before=$2 ours=() theirs=() ratios=()
  for _ in $(seq "$pairs"); do
    $before
    local a; a=$(elapsed $pin "$build/bench/catalogue_probe" "$dir")
    $before
    local b; b=$(elapsed $pin find "$dir" -maxdepth 1 -type f -printf '%s %f\n')
    ours+=("$a") theirs+=("$b") ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
  done
  local mo mt mr
  mo=$(printf '%s\n' "${ours[@]}" | median)
  mt=$(printf '%s\n' "${theirs[@]}" | median)
  mr=$(printf '%s\n' "${ratios[@]}" | median)
  printf '%-34s catalogue %8.1f ms   find %8.1f ms   ratio of medians %.2f   median of pair ratios %.2f\n' \
    "$label" "$(awk -v v="$mo" 'BEGIN { print v / 1000 }')" "$(awk -v v="$mt" 'BEGIN { print v / 1000 }')" \
    "$(awk -v a="$mo" -v b="$mt" 'BEGIN { print a / b }')" "$mr"
}

drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }

echo "$(find "$dir" -maxdepth 1 -type f | wc -l) files in $dir; $(nproc) CPUs; $pairs interleaved pairs"
"$build/bench/catalogue_probe" "$dir" >/dev/null  # warm the cache
pin=""
run_pairs "warm cache, all CPUs:" true
pin="taskset -c 0"
run_pairs "warm cache, one CPU:" true
pin=""
if [ "$(id -u)" -eq 0 ] && (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
  run_pairs "cold cache, all CPUs:" drop_caches
else
  echo "cold cache: skipped (dropping the page cache needs root)"
fi
