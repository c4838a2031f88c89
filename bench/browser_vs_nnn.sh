#!/usr/bin/env bash
# Enter on the file spec prompt to the browser's 11th row on the terminal, 100,000 files with
# varied random 8.3 names, against nnn's first frame of the same directory on the same kind of
# pseudo-terminal: interleaved pairs, medians and their ratio. Installs nnn when it is missing.
# Usage: bench/browser_vs_nnn.sh [pairs, default 11]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
pairs=${1:-11}
if ! command -v nnn >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends nnn >/dev/null
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target kelvanor browser_probe make_fixture >/dev/null
dir=${KELVANOR_BENCH_FIXTURES:-/tmp}/kelvanor-bench-100k-short
if [ ! -d "$dir" ]; then mkdir -p "$dir" && "$build/bench/make_fixture" "$dir" 100000 short; fi
# nnn keeps its own state under $HOME: a scratch one, not the user's.
export HOME=$(mktemp -d)
# The probe's KELVANOR.CFG goes too, so the fixture keeps exactly its files for the other scripts.
trap 'rm -rf "$HOME" "$dir/KELVANOR.CFG"' EXIT
echo "$(nproc) CPUs; warm page cache"
"$build/bench/browser_probe" "$dir" "$pairs" "$build/kelvanor" "$(command -v nnn)"
