#!/usr/bin/env bash
# First sound and memory of the bundled player on the sound benchmarks'
# chart (bench/sound-chart/SoundChart.h), inside a private desktop:
#
#   scripts/desktop-session.sh bench/first-sound.sh [BUILD_DIR] [RUNS]
#
# First sound: from the play command's start (taken just before it is
# started) to the first frame of the song handed to the sound server (the
# player's "first-sound" event). Memory: the player's resident size once
# every sound is decoded, against the decoded audio plus the same player's
# resident size on the same chart without a sound server.
set -euo pipefail
build=${1:-build}
runs=${2:-9}
charts=${SONGRACK_SOUND_CHARTS:-/tmp/songrack-sound-charts}
player=$build/bin/chartplay.exe
for kind in wav ogg; do
  "$build/bin/make_sound_chart" "$charts/$kind" "$kind" >/dev/null
done
# This desktop's null sink sleeps up to two seconds before it takes the
# first data of a new stream; a quiet stream of its own keeps it awake as a
# sound card would be.
pacat --latency-msec=10 --format=s16le --rate=44100 --channels=2 /dev/zero & keep=$!
trap 'kill $keep 2>/dev/null || true' EXIT
sleep 2.5
python3 - "$player" "$charts" "$runs" <<'PY'
import os, statistics, subprocess, sys, tempfile, time
player, charts, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0

def run(chart, env_extra, want):
    log = tempfile.mktemp(prefix="first-sound-")
    env = dict(os.environ, CHARTPLAY_LOG=log, **env_extra)
    start = time.monotonic() * 1000
    p = subprocess.Popen([player, "-p", "-s", "-a+", "-w+", chart], env=env, stderr=subprocess.DEVNULL)
    events, rss = {}, 0
    deadline = time.time() + 60
    while time.time() < deadline:
        time.sleep(0.02)
        try:
            for line in open(log):
                parts = line.split(maxsplit=3)
                events.setdefault(parts[2], (float(parts[0]), parts[3].strip() if len(parts) > 3 else ""))
        except FileNotFoundError:
            pass
        if all(w in events for w in want):
            time.sleep(0.5)
            rss = rss_kb(p.pid)
            break
    subprocess.run([player, "-q"], env=env)
    p.wait()
    os.unlink(log)
    return start, events, rss

for kind in ("wav", "ogg"):
    chart = f"{charts}/{kind}/song.bms"
    firsts, rsses, decoded = [], [], 0
    for _ in range(runs):
        start, ev, rss = run(chart, {}, ["first-sound", "decoded"])
        firsts.append(float(ev["first-sound"][1]) - start)
        decoded = int(ev["decoded"][1])
        rsses.append(rss)
    _, _, silent = run(chart, {"PULSE_SERVER": "unix:/nonexistent"}, ["shown"])
    rss = statistics.median(rsses)
    print(f"{kind}: first sound median {statistics.median(firsts):.0f} ms (min {min(firsts):.0f}, max {max(firsts):.0f}, {runs} runs); "
          f"resident {rss/1024:.0f} MB = {rss*1024/(decoded + silent*1024):.2f}x (decoded {decoded/2**20:.0f} MB + silent player {silent/1024:.0f} MB)")
PY
