#!/usr/bin/env bash
# Start-up to the window being shown: Songrack on a 999-song list next to an
# empty Qt Widgets window, and the resident memory of both. Run inside a
# desktop, e.g.  scripts/desktop-session.sh bench/startup.sh build
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 999 records whose charts need not exist: start-up never opens them.
for i in $(seq 999); do
  printf 'Song %s\tGenre\tArtist\t5\t2\t150\t1\t0\t0\tcharts/song%s.bms\n' "$i" "$i"
done > "$work/list.tsv"
"$build/bin/songrack-mklist" --from-description "$work/list.tsv" -o "$work/list.spq" >/dev/null 2>&1 || {
  echo "could not make the 999-song list" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
hyperfine --warmup 3 --runs 20 --export-markdown "$work/startup.md" \
  -n songrack-999 "$here/time-to-window.sh $build/bin/songrack $work/list.spq" \
  -n empty-qt-window "$here/time-to-window.sh $build/bin/empty_qt_window"
cat "$work/startup.md"

rss() {
  "$@" >/dev/null 2>&1 &
  local pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
  sleep 1
  awk '/VmRSS/{print $2 " kB"}' "/proc/$pid/status"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}
echo "resident memory, songrack with 999 songs: $(rss "$build/bin/songrack" "$work/list.spq")"
echo "resident memory, empty Qt window:          $(rss "$build/bin/empty_qt_window")"
