#!/usr/bin/env bash
# Dead air between songs: from one song's PLAY window going away to the next
# song's play command starting, and to the next PLAY window being shown.
# songrack plays a list of one-second songs (LOOP off) from start to end with
# the real stand-in player under openbox; the times come from the player's
# own event log (CHARTPLAY_LOG, one clock for every line).
#
#   bench/dead-air.sh [--bin DIR] [--songrack PATH] [--songs N] [--wine] [--by-hand N]
#
#   --bin DIR      songrack, chartplay.exe and songrack-mklist (default build/bin)
#   --songrack P   the program (default DIR/songrack)
#   --songs N      songs in the list (default 6: five changes)
#   --wine         the Windows stand-in DIR/wine/chartplay.exe through Wine,
#                  named as the user's player (SONGRACK_PLAYER), Wine kept warm
#   --by-hand N    with --wine: afterwards, N times, the quit and then the play
#                  command run by hand through wine, timed to the PLAY window
#                  (the yardstick)
#
# Per change it prints: end (the PLAY window going away, "end finished"),
# play (the next play command's first log line), shown (the next PLAY
# window on the screen), then the median and range of end -> play and
# end -> shown.
#
# Runs inside scripts/desktop-session.sh and starts one itself when it is not
# in one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [[ -z ${SONGRACK_DESKTOP:-} ]]; then
  exec "$root/scripts/desktop-session.sh" "$0" "$@"
fi

bin=build/bin songrack='' songs=6 wine=0 byhand=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --songrack) songrack=$2; shift 2 ;;
    --songs) songs=$2; shift 2 ;;
    --wine) wine=1; shift ;;
    --by-hand) byhand=$2; shift 2 ;;
    *) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
bin=$(realpath "$bin")
songrack=$(realpath "${songrack:-$bin/songrack}")
player=$(dirname "$songrack")/chartplay.exe
[[ $wine -eq 1 ]] && player=$bin/wine/chartplay.exe
[[ -f $player ]] || { echo "dead-air.sh: no player $player" >&2; exit 1; }

work=$(mktemp -d)
app=''
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null || true
  if [[ $wine -eq 1 ]]; then wine "$player" -q >/dev/null 2>&1 || true; else "$player" -q >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# One-second charts: one measure at 240 BPM.
{
  for ((i = 1; i <= songs; i++)); do
    printf '#TITLE air %d\r\n#ARTIST bench\r\n#BPM 240\r\n#PLAYLEVEL 1\r\n#00011:01010101\r\n' "$i" >"$work/air$i.bms"
    printf 'air %d\tbench\tbench\t1\t1\t240\t1\t0\t0\t%s\n' "$i" "$work/air$i.bms"
  done
} >"$work/air.tsv"
"$bin/songrack-mklist" --force --from-description "$work/air.tsv" -o "$work/air.spq" >/dev/null 2>&1

export QT_QPA_PLATFORM=xcb CHARTPLAY_LOG=$work/player.log CHARTPLAY_SECONDS=1 WINEDEBUG=-all
if [[ $wine -eq 1 ]]; then
  export SONGRACK_PLAYER=$player
  # Warm: wineserver up, the prefix read once.
  wine "$player" -q >/dev/null 2>&1
  rm -f "$work/player.log"
fi
cd "$work"
"$songrack" "$work/air.spq" >"$work/songrack.out" 2>"$work/songrack.err" &
app=$!

window=''
for _ in $(seq 200); do
  window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Songrack$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  sleep 0.05
done
[[ -n $window ]] || { echo "dead-air.sh: songrack showed no window: $(cat "$work/songrack.err")" >&2; exit 1; }
sleep 1 # the window manager places the frame
click() { xdotool windowactivate --sync "$window" mousemove --window "$window" "$1" "$2" click 1; }
click 147 40 # LOOP off
sleep 0.3
click 54 15 # Play

for _ in $(seq $((songs * 40 + 200))); do
  [[ $(grep -c ' end finished' player.log 2>/dev/null || true) -ge $songs ]] && break
  sleep 0.1
done

cp player.log songrack.log
if [[ $wine -eq 1 && $byhand -gt 0 ]]; then
  sleep 3 # a tick after the last song
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=''
  : >"$work/byhand.txt"
  for ((i = 1; i <= byhand; i++)); do
    python3 - "$player" "$work/air1.bms" "$work/player.log" >>"$work/byhand.txt" <<'PY'
import subprocess, sys, time, os
player, chart, log = sys.argv[1:]
def shown():
    try:
        return open(log).read().count(' shown ')
    except OSError:
        return 0
before = shown()
t0 = time.monotonic()
subprocess.run(['wine', player, '-q'], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
subprocess.Popen(['wine', player, '-p', '-s', '-a+', '-w+', chart], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while shown() == before and time.monotonic() - t0 < 20:
    time.sleep(0.002)
print(f'{(time.monotonic() - t0) * 1000:.1f}')
PY
    sleep 1.5 # the song ends; Wine stays up
  done
fi

python3 - "$work/songrack.log" "$wine" "$work/byhand.txt" <<'PY'
import re, statistics, sys
log, wine, byhand = sys.argv[1], sys.argv[2] == '1', sys.argv[3]
plays = []   # when each play run began
ends, shows = [], []
first = {}   # a run's first line, by pid (Windows pids come round again: the last start counts)
for line in open(log, encoding='utf-8', errors='replace'):
    parts = line.rstrip('\n').split(' ', 3)
    if len(parts) < 3:
        continue
    t, pid, event = float(parts[0]), parts[1], parts[2]
    rest = parts[3] if len(parts) > 3 else ''
    if event == 'start' or pid not in first:
        first[pid] = t
    if (not wine and event == 'play') or (wine and event == 'args' and '[-p]' in rest):
        plays.append(first[pid])
    elif event == 'end' and rest.startswith('finished'):
        ends.append(t)
    elif event == 'shown':
        shows.append(t)
to_play, to_shown = [], []
for e in ends:
    p = next((p for p in plays if p > e), None)
    s = next((s for s in shows if s > e), None)
    if p is None or s is None:
        continue
    to_play.append(p - e)
    to_shown.append(s - e)
    print(f'end {e:.1f}  play +{p - e:7.1f} ms  shown +{s - e:7.1f} ms')
def line(name, xs):
    if xs:
        print(f'{name}: median {statistics.median(xs):.1f} ms, min {min(xs):.1f}, max {max(xs):.1f} ({len(xs)} changes)')
line('window gone -> next play command', to_play)
line('window gone -> next window shown', to_shown)
try:
    hand = [float(x) for x in open(byhand)]
except OSError:
    hand = []
if hand:
    print(f'by hand, wine quit then wine play -> window shown: median {statistics.median(hand):.1f} ms, '
          f'min {min(hand):.1f}, max {max(hand):.1f} ({len(hand)} runs)')
    if to_shown:
        print(f'ratio (songrack median / by hand median): {statistics.median(to_shown) / statistics.median(hand):.2f}')
PY
