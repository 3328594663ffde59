#!/usr/bin/env bash
# songrack-mklist over a folder of generated charts, next to reading the same
# bytes (cat of every chart file), with hyperfine.
#
# --kind small (the default): 999 small valid charts in 20 folders: title,
# artist, genre, BPM, level, rank and player headers, a sound and a picture
# named (whose files do not exist, so the flags read 2), and a few measures of
# notes; a third of the titles are Japanese.
# --kind real: charts of the size found in the wild, from bench/make-charts.py
# (90 kB, CRLF, 600 #WAV and 400 #BMP lines, '#' in file names, empty values,
# comment lines, a #RANDOM block), every picture they name present; --charts
# and --folders set how many (999 in 50 folders by default); --no-pictures
# leaves the pictures out (for a scale such as 20,000 charts in 2,000
# folders, where 400 pictures a folder would be 800,000 files).
#
#   bench/mklist.sh [--bin DIR] [--runs N] [--kind small|real] [--charts N] [--folders N] [--no-pictures]
set -euo pipefail
bin=build/bin runs=15 kind=small charts_wanted=999 folders=50 pictures=--pictures
here=$(dirname "$(realpath "$0")")
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --kind) kind=$2; shift 2 ;;
    --charts) charts_wanted=$2; shift 2 ;;
    --folders) folders=$2; shift 2 ;;
    --no-pictures) pictures=; shift ;;
    *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
mklist=$(realpath "$bin/songrack-mklist")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

charts=$work/charts
if [[ $kind == real ]]; then
  python3 "$here/make-charts.py" "$charts" --charts "$charts_wanted" --folders "$folders" $pictures
else
  for i in $(seq 999); do
    folder=$charts/pack$((i % 20))
    mkdir -p "$folder"
    if ((i % 3 == 0)); then title="曲 $i ランダム"; else title="Song $i"; fi
    {
      printf '#PLAYER 1\n#GENRE Bench\n#TITLE %s\n#ARTIST Artist %s\n' "$title" "$i"
      printf '#BPM %s\n#PLAYLEVEL %s\n#RANK %s\n#WAV01 kick.wav\n#BMP01 back.bmp\n\n' \
        $((120 + i % 80)) $((1 + i % 12)) $((i % 4))
      for m in 000 001 002 003 004 005 006 007; do
        printf '#%s11:0101010101010101\n#%s12:00010001\n#%s04:01\n' "$m" "$m" "$m"
      done
    } | iconv -f UTF-8 -t CP932 >"$folder/song$i.bms"
  done
fi
# One command line, run by this shell and by hyperfine's alike.
find_charts="find '$charts' -type f \\( -iname '*.bms' -o -iname '*.bme' -o -iname '*.bml' -o -iname '*.pms' \\)"
count=$(eval "$find_charts" | wc -l)
bytes=$(eval "$find_charts -print0" | du -cb --files0-from=- | tail -n1 | cut -f1)
echo "$count charts, $bytes bytes in $(find "$charts" -mindepth 1 -type d | wc -l) folders"

hyperfine --warmup 2 --runs "$runs" --export-json "$work/mklist.json" \
  -n songrack-mklist "$mklist --force -o $work/list.spq $charts" \
  -n cat-the-charts "$find_charts -exec cat {} + >/dev/null"
python3 - "$work/mklist.json" <<'PY'
import json, sys
print('| Command | min ms | median ms | max ms | user ms | system ms |')
print('|---|---|---|---|---|---|')
for r in json.load(open(sys.argv[1]))['results']:
    print(f"| {r['command']} | {r['min'] * 1e3:.1f} | {r['median'] * 1e3:.1f} | {r['max'] * 1e3:.1f} "
          f"| {r['user'] * 1e3:.1f} | {r['system'] * 1e3:.1f} |")
PY
"$mklist" --dump "$work/list.spq" | head -n 3
