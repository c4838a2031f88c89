#!/usr/bin/env bash
# Runs Kelvanor in the directory it was called from, setting itself up first when needed: the
# build's Debian packages (apt-get, through sudo when not root), then a release build in build/.
# Arguments go to the program (scripts/run.sh --help).
set -euo pipefail
here=$(pwd)
self=$(readlink -f -- "${BASH_SOURCE[0]}")  # through any symbolic link to the checkout
top=$(cd "$(dirname "$self")/.." && pwd)
build="$top/build"
say() { echo "kelvanor: $*" >&2; }

# What a build needs, by the Debian package that gives it.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v c++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || command -v make >/dev/null || need+=(make)
command -v gzip >/dev/null || need+=(gzip)
[ -f /usr/include/cups/cups.h ] || need+=(libcups2-dev)
if ((${#need[@]})); then
  install=(apt-get install -y --no-install-recommends "${need[@]}")
  if ! command -v apt-get >/dev/null; then
    say "the build needs ${need[*]} (Debian's names): install them with your system's package manager and run this again"
    exit 1
  fi
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    say "the build needs ${need[*]}; as root, run: ${install[*]}"
    exit 1
  fi
  say "installing what the build needs: ${need[*]}"
  apt_log=$(mktemp)
  if ! { "${sudo[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${install[@]}" -qq; } \
    >"$apt_log" 2>&1; then
    tail -n 20 "$apt_log" >&2
    rm -f "$apt_log"
    say "could not install them; run: sudo ${install[*]}"
    exit 1
  fi
  rm -f "$apt_log"
fi
version=$(cmake --version | sed -n '1s/[^0-9]*\([0-9][0-9.]*\).*/\1/p')
if [ "$(printf '%s\n' 3.25 "$version" | sort -V | head -n 1)" != 3.25 ]; then
  say "CMake $version is too old: the build needs 3.25 or later"
  exit 1
fi

log="$build/build.log"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  say "building in $build (the first build takes about 20 s on two cores)"
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  mkdir -p "$build"
  if ! cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DKELVANOR_TESTS=OFF >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    rm -f "$build/build.ninja" "$build/Makefile"  # configure again next time
    say "configuring the build failed; the whole log is $log"
    exit 1
  fi
fi
if ! cmake --build "$build" --target kelvanor -j "$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)" >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  say "the build failed; the whole log is $log"
  exit 1
fi
cd "$here"
exec "$build/kelvanor" "$@"
