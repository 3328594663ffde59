#!/usr/bin/env bash
# Starts a program and returns as soon as its first window is mapped, then
# ends the program: for hyperfine, to time start-up to the window being shown.
# (xdotool's own --sync polls only every half second: too coarse here.)
#   bench/time-to-window.sh PROGRAM [ARGS...]
set -euo pipefail
"$@" >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
  sleep 0.005
done
kill "$pid"
wait "$pid" 2>/dev/null || true
