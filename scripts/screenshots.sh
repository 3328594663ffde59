#!/usr/bin/env bash
# Takes the README's pictures of the four window states and of the context
# menu: starts Songrack on
# the demo song list inside a private headless desktop (Xvfb + openbox +
# PulseAudio, see scripts/desktop-session.sh), unfolds the panels with the
# window's own buttons as a user does, and saves each state with its frame:
#
#   scripts/screenshots.sh [OUTPUT_FOLDER] [SONG_LIST]
#
# Writes compact.png, player.png, both.png, list.png and menu.png (the
# context menu over the compact window) into OUTPUT_FOLDER
# (default docs/). SONG_LIST defaults to <build>/demo/demo.spq.
# The window speaks the language of the locale (LANG, or LANGUAGE, LC_ALL,
# LC_MESSAGES): Japanese without one; for the English pictures
#
#   LANG=en_US.UTF-8 scripts/screenshots.sh docs/en
# Builds first when needed (SONGRACK_BUILD_DIR, default build/).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SONGRACK_BUILD_DIR:-$root/build}

fail() { echo "screenshots: $*" >&2; exit 1; }

if [[ ${1:-} == --inside-desktop ]]; then
  shift
  out=$1 list=$2
  # The knob shows the sound level: three quarters looks like a knob in use.
  pactl set-sink-volume ci_null 75% 2>/dev/null || true
  "$build/bin/songrack" "$list" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  window=$(timeout 20 xdotool search --sync --onlyvisible --all --pid "$pid" --name '^Songrack$' | head -n 1) || true
  [[ -n $window ]] || fail "no Songrack window appeared"

  geometry() { # sets x y w h of the client, left right top bottom of the frame
    local extents
    extents=$(xprop -id "$window" -notype _NET_FRAME_EXTENTS | sed -n 's/.* = //p')
    IFS=', ' read -r left right top bottom <<<"${extents:-0, 0, 0, 0}"
    eval "$(xwininfo -id "$window" | awk -F: '
      /Absolute upper-left X/ { printf "x=%d\n", $2 }
      /Absolute upper-left Y/ { printf "y=%d\n", $2 }
      /^ *Width/ { printf "w=%d\n", $2 }
      /^ *Height/ { printf "h=%d\n", $2 }')"
  }
  # Waits until the outer size is WIDTHxHEIGHT pixels (one either way).
  wait_outer() {
    for _ in $(seq 200); do
      geometry
      local ow=$((w + left + right)) oh=$((h + top + bottom))
      if ((top > 0 && ow - $1 <= 1 && $1 - ow <= 1 && oh - $2 <= 1 && $2 - oh <= 1)); then return 0; fi
      sleep 0.025
    done
    fail "the window never reached ${1}x$2 (it is $((w + left + right))x$((h + top + bottom)))"
  }
  press() { # a click at client coordinates
    geometry
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
  }
  shoot() { # the window with its frame (or CROP), once it has painted everything
    local name=$1 shot previous='' current
    geometry
    local crop=${2:-"$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))"}
    # Away from the window, so no button shows the mouse over it.
    xdotool mousemove 1000 900
    shot=$(mktemp --suffix=.png)
    for _ in $(seq 40); do
      sleep 0.1
      import -window root -crop "$crop" +repage "$shot"
      current=$(md5sum <"$shot")
      [[ $current == "$previous" ]] && break
      previous=$current
    done
    mv "$shot" "$out/$name"
    echo "screenshots: $out/$name (${crop%%+*})"
  }

  wait_outer 231 77
  # Well inside the screen, title bar and all.
  xdotool windowmove "$window" 40 60
  for _ in $(seq 100); do geometry; ((x == 40 && y == 60)) && break; sleep 0.025; done
  mkdir -p "$out"
  # Sizes in twips / 15: 3460 x 1160, 3460 x 3940, 6060 x 3940, 6060 x 1160.
  shoot compact.png
  press 27 40  # Command9 "詳細↓"
  wait_outer 231 263
  shoot player.png
  press 211 15 # Command3 ">"
  wait_outer 404 263
  shoot both.png
  press 27 40  # Command9 "詳細↑"
  wait_outer 404 77
  shoot list.png
  press 211 15 # Command3 "<"
  wait_outer 231 77
  # The context menu at a right press on the background, the set-up item
  # "プレイヤーを選ぶ…" picked with the keys; the picture takes the window
  # and the menu together.
  geometry
  xdotool mousemove $((x + 58)) $((y + 40)) click 3
  menu_at() { # sets mx my mw mh of window $1
    eval "$(xwininfo -id "$1" | awk -F: '
      /Absolute upper-left X/ { printf "mx=%d\n", $2 }
      /Absolute upper-left Y/ { printf "my=%d\n", $2 }
      /^ *Width/ { printf "mw=%d\n", $2 }
      /^ *Height/ { printf "mh=%d\n", $2 }')"
  }
  # Of the program's unnamed windows, the menu is the one whose corner is
  # where the mouse pressed.
  menu=''
  for _ in $(seq 100); do
    for candidate in $(xdotool search --onlyvisible --pid "$pid" --name '^$' 2>/dev/null); do
      menu_at "$candidate"
      if ((mx - x - 58 <= 2 && x + 58 - mx <= 2 && my - y - 40 <= 2 && y + 40 - my <= 2)); then
        menu=$candidate
        break 2
      fi
    done
    sleep 0.05
  done
  [[ -n $menu ]] || fail "no context menu appeared"
  xdotool mousemove 1000 900
  xdotool key Down Down Down Down Down Down
  menu_at "$menu"
  right_edge=$((mx + mw > x + w + right ? mx + mw : x + w + right))
  bottom_edge=$((my + mh > y + h + bottom ? my + mh : y + h + bottom))
  shoot menu.png "$((right_edge - x + left))x$((bottom_edge - y + top))+$((x - left))+$((y - top))"
  xdotool key Escape
  exit 0
fi

out=$(realpath -m "${1:-$root/docs}")
list=$(realpath -m "${2:-$build/demo/demo.spq}")

"$root/scripts/install-deps.sh" test
configure=(cmake -S "$root" -B "$build" -G Ninja)
[[ -f $build/CMakeCache.txt ]] || configure+=(-DSONGRACK_TESTS=OFF -DSONGRACK_BENCH=OFF)
"${configure[@]}" >/dev/null
cmake --build "$build" -- -j"${SONGRACK_JOBS:-2}" >/dev/null
[[ -f $list ]] || fail "no song list at $list"

SONGRACK_BUILD_DIR=$build exec "$root/scripts/desktop-session.sh" "$0" --inside-desktop "$out" "$list"
