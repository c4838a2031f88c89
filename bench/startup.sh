#!/bin/sh
# Time from process start to the about screen on the terminal: median of repeated runs on a
# pseudo-terminal of 80 x 25. Usage: bench/startup.sh [runs, default 31]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target kelvanor startup_probe >/dev/null
"$build/bench/startup_probe" "${1:-31}" "$build/kelvanor"
