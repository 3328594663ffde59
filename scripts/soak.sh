#!/usr/bin/env bash
# Soak test: the built program plays a list of 200 one-second songs to its end,
# unattended, with the real stand-in player, inside a private headless desktop
# (scripts/desktop-session.sh). Takes about 12 minutes.
#
#   scripts/soak.sh [SONGS]          default 200
#
# It passes when
#   - every song was launched once, in list order (the player's event log,
#     CHARTPLAY_LOG),
#   - every song played to its end ("end finished"), none was cut short,
#   - no child of the program stayed a zombie (looked at every 2 seconds; a
#     child that has just ended may be seen once before it is reaped),
#   - the program's resident memory (VmRSS) grew by less than 1024 kB from the
#     tenth song to the end of the last.
# The figures go to stdout and to <build>/soak/summary.txt. Not part of
# scripts/test.sh.
# Environment:
#   SONGRACK_BUILD_DIR   build folder (default build/); configured and built
#                        here when the programs are missing or out of date
#   SONGRACK_JOBS        parallel compile jobs (default 2)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SONGRACK_BUILD_DIR:-$root/build}
songs=${1:-200}
[[ $songs =~ ^[0-9]+$ && $songs -ge 11 && $songs -le 999 ]] || { sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

if [[ -z ${SONGRACK_DESKTOP:-} ]]; then
  if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
  fi
  cmake --build "$build" --target songrack chartplay songrack-mklist -- -j"${SONGRACK_JOBS:-2}"
  exec "$root/scripts/desktop-session.sh" "$0" "$@"
fi

# ---------------------------------------------------------------- inside the desktop
bin=$build/bin
out=$build/soak
rm -rf "$out"
mkdir -p "$out/charts"
log=$out/chartplay.log
summary=$out/summary.txt

fail_count=0
check() { # condition-status message
  if [[ $1 -eq 0 ]]; then echo "ok    $2"; else echo "FAIL  $2"; fail_count=$((fail_count + 1)); fi
}

# A few one-second charts (four measures' worth of notes in one measure at
# 240 BPM), copied once per song so every song has a path of its own and the
# log shows which song each play was.
write_template() { # file title lanes
  printf '#TITLE %s\r\n#ARTIST soak\r\n#BPM 240\r\n#PLAYLEVEL 1\r\n#00011:%s\r\n#00013:%s\r\n' "$2" "$3" "$3" >"$1"
}
write_template "$out/t1.bms" "soak one" 01010101
write_template "$out/t2.bms" "soak two" 01000100
write_template "$out/t3.bms" "soak three" 0101
write_template "$out/t4.bms" "soak four" 01
{
  echo "# $songs one-second songs for scripts/soak.sh"
  for ((i = 1; i <= songs; i++)); do
    n=$(printf '%03d' "$i")
    cp "$out/t$(( (i - 1) % 4 + 1 )).bms" "$out/charts/soak-$n.bms"
    printf 'Soak %s\tsoak\tsoak\t1\t2\t240\t1\t0\t0\tcharts/soak-%s.bms\n' "$n" "$n"
  done
} >"$out/soak.tsv"
"$bin/songrack-mklist" --force --from-description "$out/soak.tsv" -o "$out/soak.spq" >/dev/null
list_hash=$(sha256sum <"$out/soak.spq")

export CHARTPLAY_LOG=$log
export QT_QPA_PLATFORM=xcb
"$bin/songrack" "$out/soak.spq" >"$out/songrack.out" 2>"$out/songrack.err" &
app=$!
cleanup_app() { kill "$app" 2>/dev/null || true; }
trap cleanup_app EXIT

window=''
for _ in $(seq 200); do
  window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Songrack$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  sleep 0.05
done
[[ -n $window ]] || { echo "soak: the program showed no window: $(cat "$out/songrack.err")" >&2; exit 1; }
sleep 1 # the window manager places the frame

click() { # x y in client pixels
  xdotool windowactivate --sync "$window" mousemove --window "$window" "$1" "$2" click 1
}
# LOOP off (Command4), so play stops after the last song; then Play (Command5).
click 147 40
sleep 0.3
click 54 15
started=$(date +%s.%N)

rss_of() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# The program's children: "pid state" lines from /proc (what ps --ppid shows).
# A process may end between the listing and the read: it is skipped.
children_of() {
  local f line state ppid _
  for f in /proc/[0-9]*/stat; do
    { read -r line <"$f"; } 2>/dev/null || continue
    read -r state ppid _ <<<"${line##*) }"
    [[ $ppid == "$1" ]] && echo "${line%% *} $state"
  done
  return 0
}
count() { grep -c " $1" "$log" 2>/dev/null || true; }

rss10='' rss_max=0 zombie_seen=0 zombie_left='' previous_zombies='' max_children=0
deadline=$(( $(date +%s) + songs * 6 + 60 ))
while :; do
  kill -0 "$app" 2>/dev/null || { echo "soak: the program ended early" >&2; break; }
  shown=$(count 'shown ')
  finished=$(count 'end ')
  if [[ -z $rss10 && $shown -ge 10 ]]; then rss10=$(rss_of "$app"); fi
  rss=$(rss_of "$app")
  (( rss > rss_max )) && rss_max=$rss
  kids=$(children_of "$app")
  now_zombies=$(awk '$2 == "Z" { printf "%s ", $1 }' <<<"$kids")
  children=$(grep -c . <<<"$kids" || true)
  (( children > max_children )) && max_children=$children
  if [[ -n $now_zombies ]]; then
    zombie_seen=$((zombie_seen + 1))
    for z in $now_zombies; do
      [[ " $previous_zombies " == *" $z "* ]] && zombie_left+="$z "
    done
  fi
  previous_zombies=$now_zombies
  (( finished >= songs )) && break
  (( $(date +%s) > deadline )) && { echo "soak: out of time after $finished songs" >&2; break; }
  sleep 2
done
ended=$(date +%s.%N)
sleep 3 # a watch tick after the last song: nothing more may start
rss_end=$(rss_of "$app")
final_zombies=$(children_of "$app" | awk '$2 == "Z" { printf "%s ", $1 }')
still_running=0
kill -0 "$app" 2>/dev/null && still_running=1

# ---------------------------------------------------------------- the log
# Lines: <ms> <pid> <event> [<details>]
awk -v out="$out" '
  $3 == "play"   { n++; pid[$2] = n; path = $0; sub(/^[^ ]+ [^ ]+ play /, "", path); sub(/ +$/, "", path);
                   print n, path > (out "/plays.txt"); start[n] = $1 }
  $3 == "end" && ($2 in pid) { k = pid[$2]; how = $4; print k, how > (out "/ends.txt");
                   if (how == "finished") { fin++; total += $1 - start[k] } }
  $3 == "shown" && ($2 in pid) { k = pid[$2]; shownAt[k] = $1 }
  END { if (fin > 0) printf "%.0f\n", total / fin > (out "/mean-play-ms.txt") }
' "$log"
plays=$(wc -l <"$out/plays.txt" 2>/dev/null || echo 0)
expected_order=1
for ((i = 1; i <= songs; i++)); do
  line=$(sed -n "${i}p" "$out/plays.txt")
  [[ $line == "$i $out/charts/soak-$(printf '%03d' "$i").bms" ]] || { expected_order=0; echo "play $i was: $line" >&2; break; }
done
not_finished=$(awk '$2 != "finished"' "$out/ends.txt" 2>/dev/null | wc -l)
ends=$(wc -l <"$out/ends.txt" 2>/dev/null || echo 0)
growth=$(( rss_end - ${rss10:-0} ))
elapsed=$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.0f", b - a }')
mean_play=$(cat "$out/mean-play-ms.txt" 2>/dev/null || echo '?')

{
  echo "soak: $songs one-second songs, LOOP off, real stand-in player, Xvfb + openbox"
  check $(( plays == songs ? 0 : 1 )) "songs launched: $plays of $songs"
  check $(( expected_order ? 0 : 1 )) "every song launched once, in list order"
  check $(( ends == songs && not_finished == 0 ? 0 : 1 )) "songs ended: $ends, not 'finished': $not_finished"
  check $(( ${#zombie_left} == 0 && ${#final_zombies} == 0 ? 0 : 1 )) \
    "zombie children: seen at $zombie_seen looks, left over: ${zombie_left:-none}, at the end: ${final_zombies:-none}"
  check $(( growth < 1024 ? 0 : 1 )) "VmRSS: ${rss10:-?} kB at song 10, $rss_end kB at the end (growth $growth kB, peak $rss_max kB)"
  check $(( still_running ? 0 : 1 )) "the program still runs after the list"
  check $([[ $(sha256sum <"$out/soak.spq") == "$list_hash" ]] && echo 0 || echo 1) "the list file is unchanged"
  echo "time: ${elapsed} s for $songs songs ($(awk -v e="$elapsed" -v n="$songs" 'BEGIN { printf "%.2f", e / n }') s a song), mean play command to end ${mean_play} ms"
  echo "children of the program at any look: at most $max_children"
} | tee "$summary"

# The way out a person takes: closing the window sends the player's quit.
wmctrl -i -c "$window" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
[[ $fail_count -eq 0 ]]
