#!/usr/bin/env bash
# Installs into a temporary prefix and checks the files; builds the .deb, shows its control data
# and contents, and runs the packaged binary in a private tmux to its about screen.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
sock="$work/tmux.sock"
cleanup() { tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ -x "$work/prefix/bin/kelvanor" ] || fail "no bin/kelvanor under the prefix"
[ -f "$work/prefix/share/man/man1/kelvanor.1.gz" ] || fail "no share/man/man1/kelvanor.1.gz under the prefix"
zcat "$work/prefix/share/man/man1/kelvanor.1.gz" | cmp -s - "$src/docs/kelvanor.1" || fail "the installed manual page differs from docs/kelvanor.1"
echo "installed: $(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/deb/*.deb)
dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libcups2*) ;; *) fail "Depends does not name libcups2: $depends" ;; esac
dpkg-deb -c "$deb"
dpkg-deb -x "$deb" "$work/root"
bin="$work/root/usr/bin/kelvanor"
[ -x "$bin" ] || fail "the package holds no usr/bin/kelvanor"
[ -f "$work/root/usr/share/man/man1/kelvanor.1.gz" ] || fail "the package holds no manual page"
zcat "$work/root/usr/share/man/man1/kelvanor.1.gz" | cmp -s - "$src/docs/kelvanor.1" || fail "the packaged manual page differs"
case "$(file -b "$bin")" in *", stripped"*) ;; *) fail "the packaged binary is not stripped: $(file -b "$bin")" ;; esac
copyright="$work/root/usr/share/doc/kelvanor/copyright"
[ -f "$copyright" ] || fail "the package holds no usr/share/doc/kelvanor/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no licence"
# Every line of the licence's text stands in the copyright file (indented, blank lines as " .").
tail -n +5 "$src/LICENSE" | sed -e 's/^$/./' -e 's/^/ /' | while IFS= read -r line; do
  grep -qxF -- "$line" "$copyright" || fail "the copyright file lacks the licence line:$line"
done
[ -n "$(dpkg-deb -f "$deb" Description | tail -n +2)" ] || fail "the Description has no long part"
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$work/lintian" 2>&1 || true
  cat "$work/lintian"
  ! grep -q '^E:' "$work/lintian" || fail "lintian reports errors"
fi

mkdir "$work/files"
tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$work/files" "$bin"
tmux -S "$sock" set -g status off >/dev/null
for _ in $(seq 100); do
  screen=$(tmux -S "$sock" capture-pane -p 2>/dev/null || true)
  case "$screen" in *"Welcome To Kelvanor v2.0"*"<Press Any Key to Continue>"*) echo "about screen shown"; exit 0 ;; esac
  sleep 0.1
done
echo "$screen"
fail "the packaged kelvanor did not show its about screen"
