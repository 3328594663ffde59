#!/usr/bin/env bash
# Takes the README's picture of the compact window: starts Songrack on the
# demo song list inside a private headless desktop (Xvfb + openbox, see
# scripts/desktop-session.sh) and saves the window with its frame:
#
#   scripts/screenshot.sh [OUTPUT.png] [SONG_LIST]
#
# OUTPUT defaults to docs/compact.png, SONG_LIST to build/demo/demo.spq.
# Builds first when needed (SONGRACK_BUILD_DIR, default build/).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SONGRACK_BUILD_DIR:-$root/build}

if [[ ${1:-} == --inside-desktop ]]; then
  shift
  output=$1 list=$2
  "$build/bin/songrack" "$list" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  window=$(timeout 20 xdotool search --sync --onlyvisible --all --pid "$pid" --name '^Songrack$' | head -n 1) || true
  [[ -n $window ]] || { echo "screenshot: no Songrack window appeared" >&2; exit 1; }
  extents=''
  for _ in $(seq 100); do
    extents=$(xprop -id "$window" -notype _NET_FRAME_EXTENTS | sed -n 's/.* = //p')
    [[ -n $extents ]] && break
    sleep 0.05
  done
  IFS=', ' read -r left right top bottom <<<"${extents:-0, 0, 0, 0}"
  eval "$(xwininfo -id "$window" | awk -F: '
    /Absolute upper-left X/ { printf "x=%d\n", $2 }
    /Absolute upper-left Y/ { printf "y=%d\n", $2 }
    /^ *Width/ { printf "w=%d\n", $2 }
    /^ *Height/ { printf "h=%d\n", $2 }')"
  crop="$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))"
  # The window is mapped before it has painted everything: take pictures
  # until two in a row agree.
  shot=$(mktemp --suffix=.png)
  previous=''
  for _ in $(seq 40); do
    import -window root -crop "$crop" +repage "$shot"
    current=$(md5sum <"$shot")
    [[ $current == "$previous" ]] && break
    previous=$current
    sleep 0.1
  done
  mkdir -p "$(dirname "$output")"
  mv "$shot" "$output"
  echo "screenshot: $output (${crop%%+*})"
  exit 0
fi

output=$(realpath -m "${1:-$root/docs/compact.png}")
list=$(realpath -m "${2:-$build/demo/demo.spq}")

"$root/scripts/install-deps.sh" test
configure=(cmake -S "$root" -B "$build" -G Ninja)
[[ -f $build/CMakeCache.txt ]] || configure+=(-DSONGRACK_TESTS=OFF -DSONGRACK_BENCH=OFF)
"${configure[@]}" >/dev/null
cmake --build "$build" -- -j"${SONGRACK_JOBS:-2}" >/dev/null
[[ -f $list ]] || { echo "screenshot: no song list at $list" >&2; exit 1; }

SONGRACK_BUILD_DIR=$build exec "$root/scripts/desktop-session.sh" "$0" --inside-desktop "$output" "$list"
