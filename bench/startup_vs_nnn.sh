#!/usr/bin/env bash
# Start-up against nnn: process start to the about screen on the terminal, beside nnn to its
# first frame, both on an 80 x 25 pseudo-terminal in the same directory of 20 files. Builds the
# program (Release), installs nnn when it is missing, prints the medians and their ratio.
# Measures; asserts nothing. Usage: bench/startup_vs_nnn.sh [PAIRS, default 41]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
pairs=${1:-41}

if ! command -v nnn >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends nnn >/dev/null
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANOR_BENCHMARKS=ON -DKELVANOR_TESTS=OFF >/dev/null
cmake --build "$build" --target kelvanor startup_vs_nnn >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files" "$work/home"
for i in $(seq -w 1 20); do printf 'x\n' > "$work/files/FILE$i.DAT"; done
# Neither program finds settings of the user's: nnn keeps its own under HOME.
HOME="$work/home" TERM=xterm-256color "$build/bench/startup_vs_nnn" "$pairs" "$build/kelvanor" "$(command -v nnn)" \
  "$work/files"
