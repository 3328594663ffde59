#!/usr/bin/env bash
# Wakeups of songrack, every thread counted, while stopped and while a song
# plays: the context switches in /proc/PID/task/*/status (voluntary: it
# slept and was woken; involuntary: it was preempted) over a span, per
# second. songrack runs a ten-minute chart in the real stand-in player under
# openbox, no other windows.
#
#   bench/wakeups.sh [--bin DIR] [--songrack PATH] [--seconds N]
#
#   --bin DIR      songrack, chartplay.exe and songrack-mklist (default build/bin)
#   --songrack P   the program (default DIR/songrack)
#   --seconds N    each span (default 20)
#
# Runs inside scripts/desktop-session.sh and starts one itself when it is not
# in one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [[ -z ${SONGRACK_DESKTOP:-} ]]; then
  exec "$root/scripts/desktop-session.sh" "$0" "$@"
fi

bin=build/bin songrack='' seconds=20
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --songrack) songrack=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
bin=$(realpath "$bin")
songrack=$(realpath "${songrack:-$bin/songrack}")
player=$(dirname "$songrack")/chartplay.exe

work=$(mktemp -d)
app=''
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null || true
  CHARTPLAY_LOG=/dev/null "$player" -q >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# A ten-minute chart: 600 measures at 240 BPM.
{
  printf '#TITLE long song\n#ARTIST bench\n#BPM 240\n#PLAYLEVEL 1\n'
  for m in $(seq 0 599); do printf '#%03d11:0101010101010101\n' "$m"; done
} >"$work/long.bms"
printf 'long song\tbench\tbench\t1\t1\t240\t1\t0\t0\t%s\n' "$work/long.bms" >"$work/long.tsv"
"$bin/songrack-mklist" --force --from-description "$work/long.tsv" -o "$work/long.spq" >/dev/null 2>&1

export QT_QPA_PLATFORM=xcb CHARTPLAY_LOG=$work/player.log
cd "$work"
"$songrack" "$work/long.spq" >/dev/null 2>&1 &
app=$!
bus=org.mpris.MediaPlayer2.songrack
for _ in $(seq 200); do
  dbus-send --session --dest=$bus --print-reply /org/mpris/MediaPlayer2 org.freedesktop.DBus.Peer.Ping \
    >/dev/null 2>&1 && break
  sleep 0.05
done
sleep 3 # past start-up

count() {
  python3 - "$app" "$1" <<'PY'
import glob, sys, time
pid, seconds = sys.argv[1], float(sys.argv[2])
def switches():
    v = n = 0
    for f in glob.glob(f'/proc/{pid}/task/*/status'):
        try:
            for line in open(f):
                if line.startswith('voluntary_ctxt_switches'):
                    v += int(line.split()[1])
                elif line.startswith('nonvoluntary_ctxt_switches'):
                    n += int(line.split()[1])
        except (OSError, ValueError):
            pass
    return v, n
threads = len(glob.glob(f'/proc/{pid}/task/*'))
v0, n0 = switches()
time.sleep(seconds)
v1, n1 = switches()
print(f'{threads} threads, {seconds:.0f} s: voluntary {v1 - v0} ({(v1 - v0) / seconds:.2f}/s), '
      f'involuntary {n1 - n0} ({(n1 - n0) / seconds:.2f}/s)')
PY
}

echo -n 'stopped: '
count "$seconds"
dbus-send --session --dest=$bus --print-reply /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player.Play \
  >/dev/null 2>&1
for _ in $(seq 200); do grep -q ' shown ' player.log 2>/dev/null && break; sleep 0.05; done
grep -q ' shown ' player.log || { echo "wakeups.sh: the song never showed" >&2; exit 1; }
sleep 3 # past the quick looks of the start
echo -n 'playing: '
count "$seconds"
