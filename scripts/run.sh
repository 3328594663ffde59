#!/usr/bin/env bash
# Installs what is missing, builds Songrack in build/ and runs it on the demo
# song list:
#
#   scripts/run.sh [SONG_LIST]
#
# SONG_LIST defaults to build/demo/demo.spq, which the build makes. Set
# SONGRACK_BUILD_DIR to build elsewhere.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SONGRACK_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" run

# The tests and benchmarks are left to scripts/test.sh; a build directory
# that already has them configured keeps them.
configure=(cmake -S "$root" -B "$build" -G Ninja)
if [[ ! -f $build/CMakeCache.txt ]]; then
  configure+=(-DSONGRACK_TESTS=OFF -DSONGRACK_BENCH=OFF)
fi
"${configure[@]}" >/dev/null
cmake --build "$build" -- -j"${SONGRACK_JOBS:-2}"

list=${1:-$build/demo/demo.spq}
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run: no display to show the window on (DISPLAY is not set)." >&2
  echo "run: start it from a desktop session, or see it headless with scripts/screenshots.sh" >&2
  exit 1
fi
exec "$build/bin/songrack" "$list"
