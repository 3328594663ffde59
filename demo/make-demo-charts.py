#!/usr/bin/env python3
"""Writes the demo charts (Shift-JIS), their description, the short test
charts, and the small MIDI files and stage pictures the charts name.

The files it writes are kept in the repository; run it again only to change
them:  python3 demo/make-demo-charts.py
Stage pictures need ImageMagick's `convert` (skipped when it is missing).
"""

import os
import random
import shutil
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
CHARTS = os.path.join(HERE, "charts")
SHORT = os.path.join(HERE, "short")

# file, title, genre, artist, bpm, level, record rank, player, measures,
# extra header lines, extra object lines.
# Record rank is the list's label (0 EASY .. 3 VERY HARD, 4 unknown); the
# chart carries #RANK = 3 - rank (none for 4), which the list maker maps back.
# MIDI and BMP flags follow from the files the extra headers name.
SONGS = [
    ("01_haru.bms", "  春の終わりに", "バラード", "山田 花子", "120", 3, 0, 1, 2,
     ["#STAGEFILE haru-stage.png"], []),
    ("02_yakou.bms", "夜行列車に揺られて北の果ての小さな港町まで旅をする", "トラベル", "鈴木 一郎", "145.5", 7, 1, 1, 3,
     [], []),
    ("03_hyper.bms", "ｽｰﾊﾟｰﾊｲﾊﾟｰﾄﾞﾗﾑﾝﾍﾞｰｽ", "ﾄﾞﾗﾑﾝﾍﾞｰｽ", "ﾃﾞｨｰｼﾞｪｲ ｶｹﾞﾛｳ", "174", 10, 2, 1, 4,
     [], []),
    ("04_ryusei.bms", "流星群の夜", "トランス", "星野 みらい", "138", 8, 3, 1, 3,
     ["#MIDIFILE ryusei.mid"], []),
    ("05_sakura.bms", "桜吹雪", "和風ロック", "桜井 蓮", "87.25", 5, 4, 1, 2,
     ["#MIDIFILE sakura.mid"], []),
    ("06 night drive.bms", "ナイト・ドライブ", "シティポップ", "夜野 ひかる", "100", 4, 1, 1, 2,
     ["#STAGEFILE night.png"], []),
    # 120 BPM; measure 1 is 3/4 long and turns to 180 BPM half way.
    ("07_tempo.bms", "テンポチェンジ練習曲", "練習曲", "ソングラック開発部", "120", 6, 2, 1, 4,
     ["#STAGEFILE natsu-stage.png"], ["#00102:0.75", "#00103:00B4"]),
    ("08_natsu.bms", "夏祭り", "ポップス", "花火 こだま", "150", 2, 0, 1, 3,
     ["#MIDIFILE natsu.mid", "#STAGEFILE natsu-stage.png"], []),
    ("09_ame.bms", "雨上がりの虹", "アンビエント", "雨宮 しずく", "72.5", 1, 3, 1, 2,
     ["#MIDIFILE niji.mid", "#BMP01 niji.bmp"], []),
    ("10_denpa.bms", "ﾃﾞﾝﾊﾟ☆ラブ注意報", "電波ソング", "ﾐｸﾙﾝ＆ﾎﾟﾖﾖﾝ", "200", 11, 4, 1, 5,
     [], []),
    # 160 BPM with a stop of half a measure at the start of measure 2.
    ("11_teishi.bms", "一時停止の魔法", "テクノ", "止まる人", "160", 9, 2, 1, 3,
     ["#MIDIFILE natsu.mid", "#STOP01 96", "#BMP01 teishi-missing.bmp"], ["#00209:01"]),
    # Both sides: #PLAYER 3; the picture is named .bmp but shipped as .png.
    ("12_kaze.bms", "風の通り道", "フォーク", "風間 そよ", "110.5", 4, 1, 3, 2,
     ["#BMP01 kaze.bmp"], []),
]

# The short charts for tests: one measure at 240 BPM, one second each.
SHORT_SONGS = [
    ("short-1.bms", "短い曲その一", "テスト", "ソングラック"),
    ("short-2.bms", "短い曲その二 ; $(記号)", "テスト", "ソングラック"),
    ("short-3.bms", "短い曲その三", "テスト", "ソングラック"),
]


def notes(rng, measures, two_sides):
    lines = []
    for m in range(measures):
        keys = ["00"] * 16
        for step in range(0, 16, 2):
            keys[step] = "01"
        lanes = {}
        for step in range(16):
            if keys[step] == "01":
                lane = rng.choice(["11", "12", "13", "14", "15", "18", "19"])
                lanes.setdefault(lane, ["00"] * 16)[step] = "01"
        for lane, data in sorted(lanes.items()):
            lines.append("#%03d%s:%s" % (m, lane, "".join(data)))
        lines.append("#%03d16:%s" % (m, "01000000"))
        if two_sides:
            lines.append("#%03d21:%s" % (m, "0001000100010001"))
            lines.append("#%03d26:%s" % (m, "00000001"))
        lines.append("#%03d01:%s" % (m, "0101010101010101"))
    return lines


def write_chart(path, title, genre, artist, bpm, level, rank, player, measures, extra_headers, extra_objects, seed):
    rng = random.Random(seed)
    head = ["", "*---------------------- HEADER FIELD", "",
            "#PLAYER %d" % player,
            "#GENRE " + genre,
            "#TITLE " + title,
            "#ARTIST " + artist,
            "#BPM " + bpm,
            "#PLAYLEVEL %d" % level]
    if rank != 4:
        head.append("#RANK %d" % (3 - rank))
    head += extra_headers
    head += ["#WAV01 kick.wav", "#WAV02 snare.wav", "", "*---------------------- MAIN DATA FIELD", ""]
    body = notes(rng, measures, player == 3) + extra_objects
    text = "\r\n".join(head + body) + "\r\n"
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))


def write_midi(path):
    # Format 0, one track, four quarter notes of middle C.
    events = b""
    for _ in range(4):
        events += b"\x00\x90\x3c\x60" + b"\x60\x80\x3c\x00"
    events += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96))
        f.write(b"MTrk" + struct.pack(">I", len(events)) + events)


def write_picture(path, colours, shape):
    convert = shutil.which("convert")
    if not convert:
        print("convert not found: %s not made" % path)
        return
    subprocess.run([convert, "-size", "256x192", "gradient:" + colours, "-fill", "#ffffff80", "-draw", shape,
                    "-strip", "-define", "png:compression-level=9", path], check=True)


def main():
    os.makedirs(CHARTS, exist_ok=True)
    os.makedirs(SHORT, exist_ok=True)
    description = ["# The demo list: one record per line, ten fields separated by tabs:",
                   "# title, genre, artist, level, rank, BPM, player, MIDI flag, BMP flag, chart path",
                   "# (relative to this folder). Made by make-demo-charts.py; songrack-mklist",
                   "# --from-description turns it into demo.spq at build time."]
    flags = {
        "01_haru.bms": (0, 1), "02_yakou.bms": (0, 0), "03_hyper.bms": (0, 0), "04_ryusei.bms": (1, 0),
        "05_sakura.bms": (2, 0), "06 night drive.bms": (0, 2), "07_tempo.bms": (0, 1), "08_natsu.bms": (1, 1),
        "09_ame.bms": (2, 2), "10_denpa.bms": (0, 0), "11_teishi.bms": (1, 2), "12_kaze.bms": (0, 1),
    }
    for i, (name, title, genre, artist, bpm, level, rank, player, measures, headers, objects) in enumerate(SONGS):
        write_chart(os.path.join(CHARTS, name), title, genre, artist, bpm, level, rank, player, measures, headers,
                    objects, i)
        midi, bmp = flags[name]
        description.append("\t".join([title, genre, artist, str(level), str(rank), bpm, str(player), str(midi),
                                      str(bmp), "charts/" + name]))
    with open(os.path.join(HERE, "demo-list.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(description) + "\n")

    write_midi(os.path.join(CHARTS, "ryusei.mid"))
    write_midi(os.path.join(CHARTS, "natsu.mid"))
    write_picture(os.path.join(CHARTS, "haru-stage.png"), "#ffc8d8-#7a3b69", "circle 128,96 128,150")
    write_picture(os.path.join(CHARTS, "natsu-stage.png"), "#ff9a3c-#1a2a6c", "polygon 40,170 128,30 216,170")
    write_picture(os.path.join(CHARTS, "kaze.png"), "#b8f0c8-#2a6c5a", "rectangle 40,80 216,112")

    short_description = ["# Three one-second charts for tests; the second one's file name holds spaces,",
                         "# quotes and shell metacharacters (it is given that name in the build folder)."]
    for i, (name, title, genre, artist) in enumerate(SHORT_SONGS):
        write_chart(os.path.join(SHORT, name), title, genre, artist, "240", 1, 1, 1, 1, [], [], 100 + i)
    with open(os.path.join(SHORT, "short-list.tsv.in"), "w", encoding="utf-8") as f:
        lines = short_description
        for i, (name, title, genre, artist) in enumerate(SHORT_SONGS):
            target = "@ODD_NAME@" if i == 1 else name
            lines.append("\t".join([title, genre, artist, "1", "1", "240", "1", "0", "0", target]))
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
