#!/bin/sh
# Builds the libFuzzer targets with clang in their own build directory and runs each for a while.
# Usage: scripts/fuzz.sh [seconds per target, default 20]
set -eu
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
# The program needs clang 15 or later (std::source_location).
compiler=clang++
if command -v clang++-15 >/dev/null 2>&1; then compiler=clang++-15; fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVANOR_FUZZ=ON -DKELVANOR_TESTS=OFF >/dev/null
targets="key_decoder_fuzz renderer_fuzz load_settings_fuzz program_fuzz name_pattern_fuzz"
for target in $targets; do cmake --build "$build" --target "$target"; done
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # Inputs kept in the repository start the search where the interesting states are.
  seeds="$root/tests/fuzz/${target%_fuzz}_seeds"
  [ -d "$seeds" ] || seeds=""
  echo "fuzzing $target for $seconds s"
  # -timeout catches a hang on one input; a crash or an abort fails the script.
  # Its progress lines go to a log; a failure shows the log's end.
  log="$build/$target.log"
  dict="$root/tests/fuzz/${target%_fuzz}.dict"
  set -- -max_total_time="$seconds" -timeout=5 -max_len=4096 -artifact_prefix="$build/"
  if [ -f "$dict" ]; then set -- "$@" -dict="$dict"; fi
  if ! "$build/tests/fuzz/$target" "$@" "$corpus" $seeds >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "$target failed; the whole log is $log" >&2
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" || tail -n 3 "$log"
done
