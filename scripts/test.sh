#!/usr/bin/env bash
# Installs what the tests need (when missing), builds, and runs every test: once in a normal
# build, once with AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang-15 builds the fuzz targets; lintian checks the Debian package.
packages=(cmake ninja-build g++ clang-15 libgtest-dev libgmock-dev libbenchmark-dev libcups2-dev
          cups-daemon cups-client tmux file dpkg-dev gzip lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "== installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  echo "== build $dir"
  cmake -S . -B "$dir" -G Ninja -DKELVANOR_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  # Unit and stage tests in parallel, then the end-to-end tests one at a time.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE e2e
  ctest --test-dir "$dir" --output-on-failure -L e2e
}

run_suite build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKELVANOR_SANITIZE=address,undefined

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz"
  scripts/fuzz.sh "${FUZZ_SECONDS:-5}"
fi
echo "== all tests passed"
