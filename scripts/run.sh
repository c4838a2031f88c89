#!/usr/bin/env bash
# Builds Kelvanor when needed and runs it in the directory it was called from.
set -euo pipefail
here=$(pwd)
top="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -f "$top/build/build.ninja" ] && [ ! -f "$top/build/Makefile" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$top" -B "$top/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DKELVANOR_TESTS=OFF >/dev/null
fi
cmake --build "$top/build" --target kelvanor -j "$(nproc)" >/dev/null
cd "$here"
exec "$top/build/kelvanor"
