#!/bin/sh
# The real program on an 80 x 25 pseudo-terminal: bytes per Down key in the browser (inside the
# list and at its scrolling edge) and bytes, CPU time and wake-ups while it waits at each screen.
# Usage: bench/terminal.sh [idle seconds per screen, default 3]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target kelvanor terminal_probe >/dev/null
"$build/bench/terminal_probe" "${1:-3}" "$build/kelvanor"
