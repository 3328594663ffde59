#!/usr/bin/env bash
# Where songrack's start-up time goes, phase by phase, in wall time: user
# probes (perf probe, uprobes) on the program's own start-up steps and on the
# library calls that talk to a server (X connections, the sound server through
# the ALSA mixer, the session bus, fontconfig), recorded with perf over
# several starts on a 999-song list. Prints, for each phase, the median time
# from the program's exec and its median length.
#
#   bench/startup-phases.sh [--bin DIR] [--songrack PATH] [--rounds N] [--wm on|off]
#                           [--trace FILE] [--floor]
#
# --floor times the content floor instead (bench/content-floor), for the
# phases that any Qt program has (loading, QApplication, fontconfig, the
# accessibility bridge, the show).
# --trace keeps the probes' raw record (perf script, one block per round).
# Needs root (uprobes) and a songrack with symbols (RelWithDebInfo). Runs
# inside scripts/desktop-session.sh and starts one itself when it is not in
# one. The probes are removed again at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [[ -z ${SONGRACK_DESKTOP:-} ]]; then
  exec "$root/scripts/desktop-session.sh" "$0" "$@"
fi

bin=build/bin songrack='' rounds=9 wm=on keep='' floor=''
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --songrack) songrack=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    --trace) keep=$2; shift 2 ;;
    --floor) floor=1; shift ;;
    *) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
songrack=$(realpath "${songrack:-$bin/songrack}")

mountpoint -q /sys/kernel/tracing || mount -t tracefs nodev /sys/kernel/tracing

work=$(mktemp -d)
cleanup() { perf probe -q -d 'srphase:*' >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

for i in $(seq 999); do
  printf 'Song %s\tGenre\tArtist\t5\t2\t150\t1\t0\t0\tcharts/song%s.bms\n' "$i" "$i"
done >"$work/list.tsv"
"$bin/songrack-mklist" --from-description "$work/list.tsv" -o "$work/list.spq" >/dev/null 2>&1

lib=/usr/lib/x86_64-linux-gnu
perf probe -q -d 'srphase:*' >/dev/null 2>&1 || true
# probe NAME BINARY SYMBOL-REGEX [return]: the first defined symbol matching.
probe() {
  local name=$1 file=$2 pattern=$3 symbol
  # By address: perf probe does not take every mangled name.
  symbol=$({ nm -D --defined-only "$file" 2>/dev/null; nm --defined-only "$file" 2>/dev/null; } |
           awk -v p="$pattern" '{sub(/@.*/, "", $3); if (!found && $3 ~ p) {print $1; found = 1}}')
  [[ -n $symbol ]] || { [[ -n $floor ]] || echo "startup-phases.sh: no symbol $pattern in $file" >&2; return 0; }
  local address=0x$symbol
  perf probe -q -x "$file" -a "srphase:${name}_in=$address" >/dev/null || echo "probe ${name} failed" >&2
  if [[ ${4:-} == return ]]; then
    perf probe -q -x "$file" -a "srphase:${name}_out=$address%return" >/dev/null || echo "probe ${name}_out failed" >&2
  fi
  return 0
}
[[ -z $floor ]] || songrack=$(realpath "$bin/content_floor")
probe main "$songrack" '^main$'
probe app "$lib/libQt6Widgets.so.6" '^_ZN12QApplicationC1ERiPPci$' return
probe mainwindow "$songrack" '^_ZN8songrack10MainWindowC1E' return
probe buildlayout "$songrack" '^_ZN8songrack10MainWindow11buildLayoutEv$' return
probe frames "$songrack" '^_ZN8songrack16X11WindowManager13onFrameChange' return
probe formload "$songrack" '^_ZN8songrack10MainWindow5startEv$' return
probe listopen "$songrack" '^_ZN8songrack12SongListFile4openERK7QString$' return
probe knob "$songrack" '^_ZN8songrack10MainWindow15placeVolumeKnobEv$' return
probe outersize "$songrack" '^_ZN8songrack10MainWindow17setOuterSizeTwipsEii$' return
probe details "$songrack" '^_ZN8songrack10MainWindow19showSelectedDetailsEv$' return
probe show "$lib/libQt6Widgets.so.6" '^_ZN7QWidget10setVisibleEb$' return
probe listclear "$lib/libQt6Widgets.so.6" '^_ZN11QListWidget5clearEv$' return
probe currentrow "$lib/libQt6Widgets.so.6" '^_ZN11QListWidget13setCurrentRowEi$'
probe themeicon "$lib/libQt6Gui.so.6" '^_ZN5QIcon9fromThemeERK7QString$' return
probe windowicon "$lib/libQt6Gui.so.6" '^_ZN15QGuiApplication13setWindowIconERK5QIcon$' return
probe a11ybridge "$lib/libQt6Gui.so.6" '^_ZN20QSpiAccessibleBridgeC2Ev$' return
probe sessionbus "$lib/libQt6DBus.so.6" '^_ZN15QDBusConnection10sessionBusEv$' return
probe mpris "$songrack" '^_ZN8songrack12MprisServiceC1E' return
probe exec "$lib/libQt6Core.so.6" '^_ZN16QCoreApplication4execEv$'
probe xconnect "$lib/libxcb.so.1" '^xcb_connect$' return
probe xmap "$lib/libxcb.so.1" '^xcb_map_window$'
probe xflush "$lib/libxcb.so.1" '^xcb_flush$'
probe mixeropen "$lib/libasound.so.2" '^snd_mixer_open$'
probe mixerclose "$lib/libasound.so.2" '^snd_mixer_close$' return
probe fcinit "$lib/libfontconfig.so.1" '^FcInitLoadConfigAndFonts$' return
probe fcmatch "$lib/libfontconfig.so.1" '^FcFontMatch$' return
probe fcsort "$lib/libfontconfig.so.1" '^FcFontSort$' return

if [[ $wm == off ]]; then
  openbox --exit 2>/dev/null || true
  sleep 0.5
fi
export QT_QPA_PLATFORM=xcb
program=("$songrack" "$work/list.spq")
[[ -z $floor ]] || program=("$(realpath "$bin/content_floor")")
: >"$work/trace.txt"
for round in $(seq -1 "$rounds"); do
  perf record -q -o "$work/perf.data" -e 'srphase:*' -e sched:sched_process_exec -- \
    "$bin/first_map" --rss-after 0 -- "${program[@]}" >"$work/map.txt" 2>/dev/null || continue
  [[ $round -ge 1 ]] || continue
  echo "round $round map $(awk '{print $1}' "$work/map.txt")" >>"$work/trace.txt"
  perf script -i "$work/perf.data" -F comm,pid,time,event 2>/dev/null >>"$work/trace.txt"
done

[[ -z $keep ]] || cp "$work/trace.txt" "$keep"
python3 - "$work/trace.txt" <<'PY'
import re, statistics, sys
rounds, cur = [], None
for line in open(sys.argv[1]):
    if line.startswith('round '):
        cur = {'map': float(line.split()[3]), 'ev': []}
        rounds.append(cur)
        continue
    m = re.match(r'\s*(\S+)\s+(\d+)\s+([\d.]+):\s+(\S+):', line)
    if not m or cur is None:
        continue
    comm, pid, t, ev = m.group(1), int(m.group(2)), float(m.group(3)), m.group(4)
    cur['ev'].append((t * 1000.0, comm, pid, ev))

spans = {}  # phase -> list of (start, length) per round, ms from exec
def add(name, start, length):
    spans.setdefault(name, []).append((start, length))

for r in rounds:
    ev = r['ev']
    execs = [e for e in ev if e[3] == 'sched:sched_process_exec' and e[1] != 'first_map']
    if not execs:
        continue
    t0, _, pid, _ = execs[0]
    mine = [(t - t0, e.split(':')[1].replace('__return', '')) for t, c, p, e in ev if p == pid and e.startswith('srphase:')]
    def first(name, after=-1.0):
        for t, e in mine:
            if e == name and t >= after:
                return t
        return None
    def pairs(base):
        out, start = [], None
        for t, e in mine:
            if e == base + '_in' and start is None:
                start = t
            elif e == base + '_out' and start is not None:
                out.append((start, t - start)); start = None
        return out
    main = first('main_in')
    if main is not None:
        add('exec to main (loading, relocation, static init)', 0.0, main)
    for base, label in [('app', 'QApplication constructor (Qt platform init)'),
                        ('mainwindow', 'MainWindow constructor'),
                        ('buildlayout', '  of it: buildLayout (widgets, fonts, icons, style)'),
                        ('frames', '  of it: onFrameChange (own X connection)'),
                        ('formload', 'start (the start-up sequence)'),
                        ('listopen', '  of it: song list open'),
                        ('knob', '  of it: placeVolumeKnob (ALSA level read)'),
                        ('outersize', '  of it: setOuterSizeTwips (frame extents)'),
                        ('details', '  of it: showSelectedDetails (details display)'),
                        ('sessionbus', 'QDBusConnection::sessionBus'),
                        ('mpris', 'MprisService constructor')]:
        p = pairs(base)
        if p:
            add(label, p[0][0], sum(l for _, l in p) if base in ('details',) else p[0][1])
    for base, label in [('themeicon', '  of it: QIcon::fromTheme for the style standard icons (sum)'),
                        ('windowicon', 'QGuiApplication::setWindowIcon'),
                        ('a11ybridge', 'accessibility bridge (session bus), as in any Qt program')]:
        p = pairs(base)
        if p:
            add(label, p[0][0], sum(l for _, l in p))
    cl = [s + l for s, l in pairs('listclear')]
    cr = first('currentrow_in', cl[-1] if cl else 0.0)
    if cl and cr is not None:
        add('  of it: list load, 999 records into List1 and lt', cl[-1], cr - cl[-1])
    c = pairs('xconnect')
    for i, (s, l) in enumerate(c):
        add(f'xcb_connect #{i + 1}', s, l)
    sh = [s for s, l in pairs('show')]
    fc = pairs('fcinit')
    if fc:
        add('fontconfig init (FcInitLoadConfigAndFonts)', fc[0][0], fc[0][1])
    fm = pairs('fcmatch') + pairs('fcsort')
    if fm:
        add('fontconfig match/sort calls (sum)', min(s for s, _ in fm), sum(l for _, l in fm))
    opens = [t for t, e in mine if e == 'mixeropen_in']
    closes = [t for t, e in mine if e == 'mixerclose_out']
    if opens and closes:
        add(f'ALSA mixers opened and closed ({len(opens)} times)', opens[0], closes[-1] - opens[0])
    ex = first('exec_in')
    if ex is not None:
        add('QCoreApplication::exec entered', ex, 0.0)
    xm = first('xmap_in')
    if xm is not None:
        fl = first('xflush_in', xm)
        add('xcb_map_window called', xm, 0.0)
        if fl is not None:
            add('first xcb_flush after the map request', fl, 0.0)
    add('map seen by first_map (clock from before fork)', r['map'], 0.0)

print(f"{len(rounds)} rounds; medians over rounds, ms from songrack's exec")
print()
print('| Phase | starts at | lasts |')
print('|---|---|---|')
def order(item):
    return statistics.median(s for s, _ in item[1])
for name, v in sorted(spans.items(), key=order):
    s = statistics.median(x for x, _ in v)
    l = statistics.median(x for _, x in v)
    lo, hi = min(x for _, x in v), max(x for _, x in v)
    print(f'| {name} | {s:.1f} | {l:.1f} (min {lo:.1f}, max {hi:.1f}) |' if l else f'| {name} | {s:.1f} | |')
PY
