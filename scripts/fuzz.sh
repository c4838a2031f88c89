#!/bin/sh
# Builds the libFuzzer targets with clang in their own build directory and runs each for a while.
# Usage: scripts/fuzz.sh [seconds per target, default 20]
set -eu
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVANOR_FUZZ=ON >/dev/null
cmake --build "$build" --target key_decoder_fuzz
for target in key_decoder_fuzz; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzzing $target for $seconds s"
  # -timeout catches a hang on one input; a crash or an abort fails the script.
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=5 -max_len=4096 -artifact_prefix="$build/" \
    -dict="$root/tests/fuzz/${target%_fuzz}.dict" "$corpus"
done
