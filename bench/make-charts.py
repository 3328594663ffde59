#!/usr/bin/env python3
"""Writes charts of the size and shape found in the wild, for measuring list making.

Each chart is about 90 kB of CRLF text in Shift-JIS: a header (a third of the
titles Japanese, some empty values), comment lines, 600 #WAV and 400 #BMP lines
(file names holding '#' and spaces), a #RANDOM block, and object lines up to
the size. With --pictures, every folder also holds the pictures its charts
name (a quarter as .png where the chart says .bmp), so the BMP flag has to
look up every one of them.

  bench/make-charts.py OUT_FOLDER [--charts N] [--folders N] [--pictures]
"""
import argparse
import os
import random

B36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def index(n):
    return B36[n // 36] + B36[n % 36]


def picture_name(n):
    return f"bga#{n:03d} layer.bmp"


def chart_head(number):
    title = f"曲 {number} ランダム" if number % 3 == 0 else f"Song {number}"
    lines = [
        "",
        "*---------------------- HEADER FIELD",
        "",
        "#PLAYER 1",
        "#GENRE " + ("" if number % 5 == 0 else f"Genre {number % 17}"),
        f"#TITLE {title}",
        f"#ARTIST Artist {number} / obj. #{number % 7}",
        f"#BPM {120 + number % 80}",
        f"#PLAYLEVEL {1 + number % 12}",
        f"#RANK {number % 4}",
        "#TOTAL 300",
        "#STAGEFILE " + ("" if number % 4 == 0 else "title.bmp"),
        "#BANNER ",
        "// sounds",
    ]
    for n in range(1, 601):
        lines.append(f"#WAV{index(n)} " + ("" if n % 97 == 0 else f"kick#{n:03d} hard.wav"))
    lines.append("// pictures")
    for n in range(1, 401):
        lines.append(f"#BMP{index(n)} {picture_name(n)}")
    lines += ["", "#RANDOM 2", "#IF 1", "#BPM02 150", "#ELSE", "#BPM02 180", "#ENDIF", "",
              "*---------------------- MAIN DATA FIELD", ""]
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


def chart_body(rng, size):
    data = []
    used = 0
    measure = 0
    while used < size:
        for channel in ("01", "11", "12", "13", "14", "15", "16", "04"):
            slots = rng.choice((4, 8, 16, 32))
            body = "".join(index(rng.randrange(1, 601)) if rng.random() < 0.4 else "00" for _ in range(slots))
            line = f"#{measure:03d}{channel}:{body}\r\n"
            data.append(line)
            used += len(line)
        measure += 1
    return "".join(data).encode("ascii")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--charts", type=int, default=999)
    parser.add_argument("--folders", type=int, default=50)
    parser.add_argument("--size", type=int, default=90_000)
    parser.add_argument("--pictures", action="store_true")
    args = parser.parse_args()
    rng = random.Random(18)
    for folder in range(args.folders):
        path = os.path.join(args.out, f"pack{folder:04d}")
        os.makedirs(path, exist_ok=True)
        if args.pictures:
            for n in range(1, 401):
                name = picture_name(n)
                if n % 4 == 0:
                    name = name[:-4] + ".png"
                open(os.path.join(path, name), "wb").close()
            open(os.path.join(path, "title.bmp"), "wb").close()
    # A handful of distinct note bodies under each chart's own header: as many
    # bytes to read as unique charts, written in a fraction of the time.
    head_size = len(chart_head(1))
    bodies = [chart_body(rng, args.size - head_size) for _ in range(8)]
    for number in range(1, args.charts + 1):
        folder = os.path.join(args.out, f"pack{number % args.folders:04d}")
        suffix = (".bms", ".bme", ".BML", ".pms")[number % 4]
        with open(os.path.join(folder, f"song{number:05d}{suffix}"), "wb") as f:
            f.write(chart_head(number) + bodies[number % len(bodies)])


if __name__ == "__main__":
    main()
