#!/usr/bin/env bash
# The end-of-song watch's processor time per tick while a song plays, on a
# busy desktop: N other top-level windows (300 by default) under openbox,
# songrack playing a ten-minute chart in the real stand-in player. The watch
# looks every 2.5 s; the time is read from the scheduler, every thread of
# songrack summed (/proc/PID/task/*/schedstat, first field, nanoseconds),
# every 5 ms over the span, so each tick's burst is seen on its own.
#
#   bench/watch-tick.sh [--bin DIR] [--songrack PATH] [--windows N] [--ticks N]
#                       [--perf FILE] [--keep-after]
#
#   --bin DIR      many_windows, first_map and songrack-mklist (default build/bin)
#   --songrack P   the program (default DIR/songrack); chartplay.exe must be
#                  in its folder
#   --ticks N      ticks sampled (default 10)
#   --perf FILE    afterwards, perf record -g (dwarf) of songrack over the
#                  same number of ticks, into FILE, for `perf report -i FILE`
#
# Prints every burst (one per tick), min/median/max of CPU per tick, and the
# whole span's CPU divided by the ticks in it (what a tick costs with
# whatever else the program does while a song plays).
#
# Runs inside scripts/desktop-session.sh and starts one itself when it is not
# in one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [[ -z ${SONGRACK_DESKTOP:-} ]]; then
  exec "$root/scripts/desktop-session.sh" "$0" "$@"
fi

bin=build/bin songrack='' windows=300 ticks=10 perfdata=''
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --songrack) songrack=$2; shift 2 ;;
    --windows) windows=$2; shift 2 ;;
    --ticks) ticks=$2; shift 2 ;;
    --perf) perfdata=$(realpath -m "$2"); shift 2 ;;
    *) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
bin=$(realpath "$bin") # the work below runs in a folder of its own
songrack=$(realpath "${songrack:-$bin/songrack}")
player=$(dirname "$songrack")/chartplay.exe
[[ -x $player ]] || { echo "watch-tick.sh: no $player beside the program" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  CHARTPLAY_LOG=/dev/null "$player" -q >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A ten-minute chart: 600 measures at 240 BPM.
{
  printf '#TITLE long song\n#ARTIST bench\n#BPM 240\n#PLAYLEVEL 1\n'
  for m in $(seq 0 599); do printf '#%03d11:0101010101010101\n' "$m"; done
} >"$work/long.bms"
printf 'long song\tbench\tbench\t1\t1\t240\t1\t0\t0\tlong.bms\n' >"$work/long.tsv"
"$bin/songrack-mklist" --force --from-description "$work/long.tsv" -o "$work/long.spq" >/dev/null 2>&1

"$bin/many_windows" "$windows" >"$work/windows.txt" &
pids+=($!)
for _ in $(seq 600); do grep -q ready "$work/windows.txt" && break; sleep 0.05; done
echo "other top-level windows: $(cat "$work/windows.txt")"

export QT_QPA_PLATFORM=xcb CHARTPLAY_LOG=$work/player.log
cd "$work"
"$bin/first_map" --rss-after 0 --keep -- "$songrack" "$work/long.spq" >/dev/null 2>"$work/started.txt"
pid=$(sed -n 's/.*left running: pid \([0-9]*\).*/\1/p' "$work/started.txt")
[[ -n $pid ]] || { echo "watch-tick.sh: songrack did not show its window" >&2; exit 1; }
pids+=("$pid")

# Play, as a media key does. The media controls register just after the
# window is shown: ask again until they answer.
bus=org.mpris.MediaPlayer2.songrack
for _ in $(seq 100); do
  dbus-send --session --dest=$bus --print-reply /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player.Play \
    >/dev/null 2>&1 && break
  dbus-send --session --dest=$bus.instance$pid --print-reply /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Player.Play >/dev/null 2>&1 && break
  sleep 0.05
done
for _ in $(seq 200); do grep -q ' shown ' player.log 2>/dev/null && break; sleep 0.05; done
grep -q ' shown ' player.log || { echo "watch-tick.sh: the song never showed" >&2; exit 1; }
sleep 1 # past the player's start

python3 - "$pid" "$ticks" <<'PY'
import glob, os, statistics, sys, time
pid, ticks = int(sys.argv[1]), int(sys.argv[2])
period = 2.5
def cpu():
    total = 0
    for f in glob.glob(f'/proc/{pid}/task/*/schedstat'):
        try:
            total += int(open(f).read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total
def clock_ticks():
    # utime + stime, /proc/PID/stat fields 14 and 15, in clock ticks
    stat = open(f'/proc/{pid}/stat').read()
    rest = stat[stat.rindex(')') + 2:].split()
    return int(rest[11]) + int(rest[12])
hz = os.sysconf('SC_CLK_TCK')
def switches():
    # voluntary context switches of all threads: each wait for the X server's replies
    total = 0
    for f in glob.glob(f'/proc/{pid}/task/*/status'):
        try:
            for line in open(f):
                if line.startswith('voluntary_ctxt_switches'):
                    total += int(line.split()[1])
        except (OSError, ValueError):
            pass
    return total
switches_before = switches()
samples = []
ticks_before = clock_ticks()
start = time.monotonic()
while time.monotonic() - start < ticks * period:
    samples.append((time.monotonic() - start, cpu()))
    time.sleep(0.005)
ticks_after = clock_ticks()
switches_after = switches()
# Bursts: runs of rising samples with less than 0.5 s between rises.
bursts, last_rise = [], None
for (t0, c0), (t1, c1) in zip(samples, samples[1:]):
    if c1 > c0:
        if last_rise is None or t1 - last_rise > 0.5:
            bursts.append([t1, 0])
        bursts[-1][1] += c1 - c0
        last_rise = t1
span_ns = samples[-1][1] - samples[0][1]
span_s = samples[-1][0] - samples[0][0]
print(f'span {span_s:.1f} s, {len(bursts)} bursts (a tick each; the watch looks every {period} s)')
for t, ns in bursts:
    print(f'  at {t:5.2f} s: {ns / 1e6:.3f} ms')
per = sorted(ns / 1e6 for _, ns in bursts)
if per:
    print(f'CPU per tick, ms: min {per[0]:.3f}, median {statistics.median(per):.3f}, max {per[-1]:.3f}')
print(f'whole span: {span_ns / 1e6:.3f} ms CPU in {span_s:.1f} s = {span_ns / 1e6 / (span_s / period):.3f} ms per 2.5 s')
print(f'voluntary context switches: {switches_after - switches_before} '
      f'= {(switches_after - switches_before) / (span_s / period):.0f} per 2.5 s')
print(f'the same span in clock ticks (utime+stime, {hz} Hz): {ticks_after - ticks_before} ticks '
      f'= {(ticks_after - ticks_before) * 1000 / hz:.0f} ms')
PY

if [[ -n $perfdata ]]; then
  perf record -q --call-graph dwarf,16384 -F 20000 -p "$pid" -o "$perfdata" -- sleep "$(( ticks * 5 / 2 ))" \
    >/dev/null 2>&1
  echo "perf record of $((ticks * 5 / 2)) s: $perfdata"
fi
grep -q ' end ' player.log && echo "note: the song ended during the measurement" || true
