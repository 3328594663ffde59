#!/usr/bin/env bash
# Start-up to the window being shown, and the resident memory one second
# later: Songrack on a 999-song list next to the content floor (a window with
# Songrack's content and nothing else, bench/content-floor) and an empty Qt
# Widgets window. The programs take turns, round after round, so a busy
# moment of the machine falls on all of them alike; the figures are min,
# median and max over the rounds, first with the window manager (openbox),
# then without it.
#
#   bench/startup.sh [--bin DIR] [--songrack [NAME=]PATH]... [--rounds N] [--wm on|off|both]
#                    [--out DIR]
#
#   --bin DIR       where content_floor, empty_qt_window, first_map and
#                   songrack-mklist are (default build/bin)
#   --songrack P    a songrack to measure, default DIR/songrack; give it more
#                   than once to compare builds in one run, e.g.
#                   --songrack before=/tmp/before-bin/songrack --songrack after=build/bin/songrack
#   --rounds N      rounds counted (default 9), after 2 rounds not counted
#   --wm            with the window manager, without it, or both (default)
#   --out DIR       keeps the raw figures (one line per start) and, for the
#                   first counted round, each program's /proc/PID/smaps
#
# Runs inside scripts/desktop-session.sh, and starts one itself when it is not
# in one. "Without the window manager" ends the session's openbox
# (openbox --exit), so that pass comes last.
#
# Time: exec to the first MapNotify of a window whose _NET_WM_PID is the
# program's (bench/first-map). cpu: processor time of the program's threads
# up to that map. RSS: VmRSS one second after the map.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

if [[ -z ${SONGRACK_DESKTOP:-} ]]; then
  exec "$root/scripts/desktop-session.sh" "$0" "$@"
fi

bin=build/bin rounds=9 wm=both out='' songracks=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --songrack) songracks+=("$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) sed -n '2,29p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
[[ ${#songracks[@]} -gt 0 ]] || songracks=("songrack=$bin/songrack")
for tool in first_map content_floor empty_qt_window songrack-mklist; do
  [[ -x $bin/$tool ]] || { echo "startup.sh: $bin/$tool is missing (ninja -C build $tool)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -n $out ]] || out=$work/out
mkdir -p "$out"

# 999 records whose charts need not exist: start-up never opens them.
for i in $(seq 999); do
  printf 'Song %s\tGenre\tArtist\t5\t2\t150\t1\t0\t0\tcharts/song%s.bms\n' "$i" "$i"
done >"$work/list.tsv"
"$bin/songrack-mklist" --from-description "$work/list.tsv" -o "$work/list.spq" >/dev/null 2>&1 || {
  echo "startup.sh: could not make the 999-song list" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
names=() commands=()
for entry in "${songracks[@]}"; do
  if [[ $entry == *=* ]]; then name=${entry%%=*} path=${entry#*=}; else name=songrack path=$entry; fi
  [[ -x $path ]] || { echo "startup.sh: $path is not a program" >&2; exit 1; }
  names+=("$name-999") commands+=("$path $work/list.spq")
done
names+=(content-floor empty-qt-window)
commands+=("$bin/content_floor" "$bin/empty_qt_window")

# min median max of a column of numbers
stats() { sort -g | awk '{v[NR]=$1} END {if (NR==0) {print "-"; exit}
  m = NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2; printf "%g %g %g\n", v[1], m, v[NR]}'; }
median() { stats | awk '{print $2}'; }

measure_pass() {
  local pass=$1 raw=$out/$1.raw
  : >"$raw"
  for round in $(seq -1 "$rounds"); do
    for k in "${!names[@]}"; do
      local smaps=()
      [[ $round -eq 1 ]] && smaps=(--smaps "$out/$pass-${names[$k]}.smaps")
      # shellcheck disable=SC2086  # the command is a program and its arguments
      if line=$("$bin/first_map" "${smaps[@]}" -- ${commands[$k]}); then
        [[ $round -ge 1 ]] && echo "${names[$k]} $line" >>"$raw"
      else
        echo "startup.sh: ${names[$k]} showed no window (round $round)" >&2
      fi
    done
  done
  echo
  echo "## $pass: $rounds rounds, programs in turn (min / median / max)"
  echo
  echo "| Program | Time to window, ms | CPU to window, ms | VmRSS 1 s later, kB | RssAnon, kB |"
  echo "|---|---|---|---|---|"
  for name in "${names[@]}"; do
    local col
    printf '| %s |' "$name"
    for col in 2 3 4 5; do
      printf ' %s |' "$(awk -v n="$name" -v c="$col" '$1==n {print $c}' "$raw" | stats | sed 's/ / \/ /g')"
    done
    echo
  done
  local floorTime floorCpu floorRss
  floorTime=$(awk '$1=="content-floor" {print $2}' "$raw" | median)
  floorCpu=$(awk '$1=="content-floor" {print $3}' "$raw" | median)
  floorRss=$(awk '$1=="content-floor" {print $4}' "$raw" | median)
  echo
  for name in "${names[@]}"; do
    [[ $name == content-floor ]] && continue
    awk -v n="$name" -v ft="$floorTime" -v fc="$floorCpu" -v fr="$floorRss" '
      $1==n {t[++k]=$2; c[k]=$3; r[k]=$4}
      function med(a, n,   i, j, x) { for (i=2;i<=n;i++) { x=a[i]; for (j=i-1;j>=1 && a[j]>x;j--) a[j+1]=a[j]; a[j+1]=x }
        return n%2 ? a[(n+1)/2] : (a[n/2]+a[n/2+1])/2 }
      END { printf "%s / content floor, medians: time %.2fx, cpu %.2fx, VmRSS %.2fx\n", n, med(t,k)/ft, med(c,k)/fc, med(r,k)/fr }' "$raw"
  done
}

if [[ $wm == on || $wm == both ]]; then
  measure_pass with-openbox
fi
if [[ $wm == off || $wm == both ]]; then
  openbox --exit 2>/dev/null || true
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || break
    sleep 0.05
  done
  measure_pass without-window-manager
fi
if [[ $out != "$work/out" ]]; then
  echo
  echo "raw figures: $out/*.raw (name map_ms cpu_ms rss_kB anon_kB file_kB), smaps: $out/*.smaps"
fi
