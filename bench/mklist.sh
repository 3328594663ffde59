#!/usr/bin/env bash
# songrack-mklist over a folder of 999 generated charts, next to reading the
# same bytes (cat of every chart file), with hyperfine. The charts are small
# and valid: title, artist, genre, BPM, level, rank and player headers, a
# sound and a picture named (whose files do not exist, so the flags read 2),
# and a few measures of notes; a third of the titles are Japanese.
#
#   bench/mklist.sh [--bin DIR] [--runs N]     (default build/bin, 15 runs)
set -euo pipefail
bin=build/bin runs=15
while [[ $# -gt 0 ]]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
mklist=$(realpath "$bin/songrack-mklist")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

charts=$work/charts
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
bytes=$(find "$charts" -name '*.bms' -print0 | du -cb --files0-from=- | tail -n1 | cut -f1)
echo "999 charts, $bytes bytes in 20 folders"

hyperfine --warmup 2 --runs "$runs" --export-json "$work/mklist.json" \
  -n songrack-mklist "$mklist --force -o $work/list.spq $charts" \
  -n cat-the-charts "find $charts -name '*.bms' -exec cat {} + >/dev/null"
python3 - "$work/mklist.json" <<'PY'
import json, sys
print('| Command | min ms | median ms | max ms | user ms | system ms |')
print('|---|---|---|---|---|---|')
for r in json.load(open(sys.argv[1]))['results']:
    print(f"| {r['command']} | {r['min'] * 1e3:.1f} | {r['median'] * 1e3:.1f} | {r['max'] * 1e3:.1f} "
          f"| {r['user'] * 1e3:.1f} | {r['system'] * 1e3:.1f} |")
PY
"$mklist" --dump "$work/list.spq" | head -n 3
