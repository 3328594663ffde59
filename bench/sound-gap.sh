#!/usr/bin/env bash
# Silence between songs as a listener hears it: songrack plays a list of
# one-second charts through the bundled player, each chart one tone that
# sounds from its first moment to its last, and the test desktop's sound
# server's monitor is recorded the whole time. Every gap of silence between
# two tones is one song change: the end of a song's last sound to the start
# of the next song's first sound, with the front end's watch, the quit and
# play commands, the player's start, its reading and decoding and the sound
# server's latency all inside it.
#
#   bench/sound-gap.sh [--bin DIR] [--songs N]
#
#   --bin DIR    songrack, chartplay.exe and songrack-mklist (default build/bin)
#   --songs N    songs in the list (default 8: seven changes)
#
# Prints each gap and their median and range. Runs inside
# scripts/desktop-session.sh and starts one itself when it is not in one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [[ -z ${SONGRACK_DESKTOP:-} ]]; then
  exec "$root/scripts/desktop-session.sh" "$0" "$@"
fi

bin=build/bin songs=8
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --songs) songs=$2; shift 2 ;;
    *) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
bin=$(realpath "$bin")

work=$(mktemp -d)
app='' rec=''
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null || true
  [[ -n $rec ]] && kill "$rec" 2>/dev/null || true
  "$bin/chartplay.exe" -q >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# A one-second tone (440 Hz, 44.1 kHz, 16-bit mono) and one-second charts
# (one measure at 240 BPM) that start it at their first moment.
python3 - "$work/tone.wav" <<'PY'
import math, struct, sys, wave
rate = 44100
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b''.join(struct.pack('<h', int(12000 * math.sin(2 * math.pi * 440 * i / rate)))
                           for i in range(rate)))
PY
{
  for ((i = 1; i <= songs; i++)); do
    printf '#TITLE gap %d\r\n#ARTIST bench\r\n#BPM 240\r\n#PLAYLEVEL 1\r\n#WAV01 tone.wav\r\n#00001:01\r\n' "$i" >"$work/gap$i.bms"
    printf 'gap %d\tbench\tbench\t1\t1\t240\t1\t0\t0\t%s\n' "$i" "$work/gap$i.bms"
  done
} >"$work/gap.tsv"
"$bin/songrack-mklist" --force --from-description "$work/gap.tsv" -o "$work/gap.spq" >/dev/null 2>&1

export QT_QPA_PLATFORM=xcb
cd "$work"
parec --device=ci_null.monitor --raw --format=float32le --rate=48000 --channels=1 --latency-msec=10 >"$work/monitor.raw" &
rec=$!
"$bin/songrack" "$work/gap.spq" >"$work/songrack.out" 2>"$work/songrack.err" &
app=$!

window=''
for _ in $(seq 200); do
  window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Songrack$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  sleep 0.05
done
[[ -n $window ]] || { echo "sound-gap.sh: songrack showed no window: $(cat "$work/songrack.err")" >&2; exit 1; }
sleep 1 # the window manager places the frame
click() { xdotool windowactivate --sync "$window" mousemove --window "$window" "$1" "$2" click 1; }
click 147 40 # LOOP off
sleep 0.3
click 54 15 # Play
sleep $((songs * 2 + 4))
kill "$rec"; wait "$rec" 2>/dev/null || true; rec=''

python3 - "$work/monitor.raw" "$songs" <<'PY'
import array, statistics, sys
samples = array.array('f'); samples.frombytes(open(sys.argv[1], 'rb').read())
rate, block = 48000, 48          # 1 ms blocks
loud = []
for start in range(0, len(samples) - block, block):
    chunk = samples[start:start + block]
    loud.append(max(abs(x) for x in chunk) > 0.01)
# Runs of sound and silence; the gaps are the silences between two sounds.
runs, current, length = [], loud[0] if loud else False, 0
for l in loud:
    if l == current:
        length += 1
    else:
        runs.append((current, length)); current, length = l, 1
runs.append((current, length))
sounds = [n for s, n in runs if s]
gaps = [n for i, (s, n) in enumerate(runs) if not s and 0 < i < len(runs) - 1]
print(f'{len(sounds)} tones heard of {sys.argv[2]}, lengths {min(sounds, default=0)}-{max(sounds, default=0)} ms')
for g in gaps:
    print(f'gap {g} ms')
if gaps:
    print(f'silence between songs: median {statistics.median(gaps):.0f} ms, min {min(gaps)}, max {max(gaps)} ({len(gaps)} changes)')
PY
