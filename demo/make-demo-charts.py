#!/usr/bin/env python3
"""Writes the demo charts (Shift-JIS), their description, the short test
charts, and the small MIDI files, stage pictures, song pictures and sounds
the charts name.

The files it writes are kept in the repository; run it again only to change
them:  python3 demo/make-demo-charts.py
Stage pictures need ImageMagick's `convert` (skipped when it is missing); the
sounds and the song pictures are made with the standard library alone.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CHARTS = os.path.join(HERE, "charts")
SHORT = os.path.join(HERE, "short")
SOUNDS = os.path.join(CHARTS, "sounds")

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


# The demo songs' sounds, shared by every demo chart: a drum kit, a bass and
# a melody in C major pentatonic, one file per note as charts have them.
# 16-bit mono at 22050 Hz keeps them to a couple of hundred kB in all.
RATE = 22050
LEVEL = 0.55
KICK, SNARE, HIHAT = 1, 2, 3
BASS = {"C": 4, "F": 5, "G": 6, "A": 7}                 # #WAV04-07
MELODY = [8, 9, 10, 11, 12, 13]                          # #WAV08-0D: C5 D5 E5 G5 A5 C6
SOUND_FILES = [
    (KICK, "kick.wav"), (SNARE, "snare.wav"), (HIHAT, "hihat.wav"),
    (4, "bass-c2.wav"), (5, "bass-f2.wav"), (6, "bass-g2.wav"), (7, "bass-a2.wav"),
    (8, "bell-c5.wav"), (9, "bell-d5.wav"), (10, "bell-e5.wav"), (11, "bell-g5.wav"), (12, "bell-a5.wav"),
    (13, "bell-c6.wav"),
]
# I - V - vi - IV: each measure's chord, its bass note and the melody notes
# (indexes into MELODY) that belong to it.
PROGRESSION = [("C", [0, 2, 3, 5]), ("G", [1, 3]), ("A", [0, 2, 4, 5]), ("F", [0, 4, 5])]


def base36(n):
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return digits[n // 36] + digits[n % 36]


def slots(values):
    """A channel line's data from a list of indexes (0: empty slot)."""
    return "".join(base36(v) for v in values)


def make_sound(kind, frequency=0.0):
    rng = random.Random(kind)
    length = {"kick": 0.28, "snare": 0.2, "hihat": 0.06, "bass": 0.32, "bell": 0.36}[kind]
    samples = []
    phase = 0.0
    previous_noise = 0.0
    count = int(RATE * length)
    for i in range(count):
        t = i / RATE
        if kind == "kick":
            phase += 2 * math.pi * (45 + 110 * math.exp(-t * 28)) / RATE
            v = math.sin(phase) * math.exp(-t * 11) * 0.9
        elif kind == "snare":
            noise = rng.uniform(-1, 1)
            v = noise * math.exp(-t * 22) * 0.45 + math.sin(2 * math.pi * 185 * t) * math.exp(-t * 30) * 0.4
        elif kind == "hihat":
            noise = rng.uniform(-1, 1)
            v = (noise - previous_noise) * math.exp(-t * 70) * 0.25
            previous_noise = noise
        elif kind == "bass":
            v = sum(math.sin(2 * math.pi * frequency * k * t) / k for k in range(1, 5))
            v *= min(1.0, t / 0.005) * math.exp(-t * 5) * 0.4
        else:
            v = math.sin(2 * math.pi * frequency * t) + 0.25 * math.sin(2 * math.pi * frequency * 2 * t)
            v *= min(1.0, t / 0.003) * math.exp(-t * 7) * 0.3
        # The last few milliseconds fade out: no click at the end. LEVEL
        # leaves room for the drums, the bass and the melody at one moment.
        v *= min(1.0, (count - i) / (RATE * 0.005)) * LEVEL
        samples.append(max(-32767, min(32767, int(round(v * 32767)))))
    return samples


def write_sounds():
    os.makedirs(SOUNDS, exist_ok=True)
    notes = {"bass-c2.wav": 65.41, "bass-f2.wav": 87.31, "bass-g2.wav": 98.0, "bass-a2.wav": 110.0,
             "bell-c5.wav": 523.25, "bell-d5.wav": 587.33, "bell-e5.wav": 659.26, "bell-g5.wav": 783.99,
             "bell-a5.wav": 880.0, "bell-c6.wav": 1046.5}
    for _, name in SOUND_FILES:
        kind = name.split("-")[0].split(".")[0]
        samples = make_sound(kind, notes.get(name, 0.0))
        with wave.open(os.path.join(SOUNDS, name), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def sound_headers():
    # Named with a backslash, as charts made on Windows name their files.
    return ["#WAV%s sounds\\%s" % (base36(index), name) for index, name in SOUND_FILES]


def melody_line(rng, chord_notes, count, previous):
    """count notes: chord notes on the beats, steps of the scale between."""
    line = []
    for i in range(count):
        if i % 2 == 0:
            previous = min(chord_notes, key=lambda n: (abs(n - previous), rng.random()))
        else:
            previous = max(0, min(len(MELODY) - 1, previous + rng.choice([-1, 1])))
        line.append(MELODY[previous])
    return line, previous


def music(rng, measures, two_sides, seed):
    """The sound of each measure: the visible notes play the melody, the
    scratch the bass on the downbeat, the second side hi-hats and the snare
    on four; channel 01 plays the drums and the rest of the bass, one line
    for each instrument, as charts lay them out."""
    # A generator of its own: the notes stay in the lanes they always had.
    melody_rng = random.Random(1000 + seed)
    lines = []
    previous = 2
    for m in range(measures):
        chord, chord_notes = PROGRESSION[m % len(PROGRESSION)]
        bass = BASS[chord]
        keys = [0] * 16
        melody, previous = melody_line(melody_rng, chord_notes, 8, previous)
        for step in range(0, 16, 2):
            keys[step] = melody[step // 2]
        lanes = {}
        for step in range(16):
            if keys[step]:
                lane = rng.choice(["11", "12", "13", "14", "15", "18", "19"])
                lanes.setdefault(lane, [0] * 16)[step] = keys[step]
        for lane, data in sorted(lanes.items()):
            lines.append("#%03d%s:%s" % (m, lane, slots(data)))
        lines.append("#%03d16:%s" % (m, slots([bass, 0, 0, 0])))
        if two_sides:
            lines.append("#%03d21:%s" % (m, slots([0, HIHAT] * 4)))
            lines.append("#%03d26:%s" % (m, slots([0, 0, 0, SNARE])))
        kick = [KICK if step in (0, 8) or (m % 2 and step == 10) else 0 for step in range(16)]
        lines.append("#%03d01:%s" % (m, slots(kick)))
        lines.append("#%03d01:%s" % (m, slots([0, SNARE, 0, SNARE])))
        lines.append("#%03d01:%s" % (m, slots([HIHAT] * 8)))
        lines.append("#%03d01:%s" % (m, slots([0, bass, bass, bass])))
    return lines


# The song pictures of two demo charts, drawn here: a base (channel 04) and a
# layer (channel 07) whose black the player leaves see-through.
BGA_SIZE = (160, 120)


def write_png(path, width, height, pixel):
    """An RGB PNG of pixel(x, y) -> (r, g, b), with the standard library alone."""
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
        f.write(chunk(b"IEND", b""))


def gradient(top, bottom):
    def colour(x, y):
        f = y / (BGA_SIZE[1] - 1)
        return tuple(int(a + (b - a) * f) for a, b in zip(top, bottom))
    return colour


def with_disc(background, cx, cy, r, colour):
    def pixel(x, y):
        return colour if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else background(x, y)
    return pixel


def spots(points, radius, colours):
    """Coloured spots on black: the layer's see-through background."""
    def pixel(x, y):
        for (px, py), c in zip(points, colours):
            if (x - px) ** 2 + (y - py) ** 2 <= radius * radius:
                return c
        return (0, 0, 0)
    return pixel


def burst(cx, cy, r, colour, rays=12):
    points = [(cx + r * math.cos(2 * math.pi * i / rays), cy + r * math.sin(2 * math.pi * i / rays)) for i in range(rays)]
    return points, [colour] * rays


# chart: (pictures as (index, file, drawing[, name in the chart]), the base and
# layer picture of each beat).
def song_pictures():
    w, h = BGA_SIZE
    petals = (255, 190, 215)
    sky = gradient((255, 214, 226), (122, 59, 105))
    night = gradient((10, 16, 48), (40, 30, 80))
    fireworks = [(255, 200, 60), (120, 220, 255), (255, 110, 160), (180, 255, 140)]
    rng = random.Random(7)

    scattered = [(rng.randrange(w), rng.randrange(h)) for _ in range(16)]

    def petal_frame(fallen):
        # The same petals, a little further down and to the side each beat.
        points = [((x + 9 * fallen) % w, (y + 14 * fallen) % h) for x, y in scattered]
        return spots(points, 4, [petals] * len(points))

    haru = [(1, "haru-bga1.png", with_disc(sky, 50, 60, 22, (255, 245, 250))),
            (2, "haru-bga2.png", with_disc(sky, 110, 45, 22, (255, 245, 250))),
            # Named .bmp in the chart and shipped as .png, as charts often are.
            (3, "haru-bga3.png", petal_frame(0), "haru-bga3.bmp"),
            (4, "haru-bga4.png", petal_frame(1)),
            (5, "haru-bga5.png", petal_frame(2))]
    natsu = [(1, "natsu-bga1.png", with_disc(night, 130, 25, 12, (250, 240, 200)))]
    for i, colour in enumerate(fireworks):
        cx, cy = rng.randint(40, w - 40), rng.randint(35, h - 45)
        outer, outer_colours = burst(cx, cy, 30, colour, 16)
        inner, inner_colours = burst(cx, cy, 15, (255, 255, 255), 8)
        natsu.append((2 + i, "natsu-bga%d.png" % (2 + i), spots(outer + inner, 4, outer_colours + inner_colours)))
    return {
        # Spring: the sun moves every two beats, petals fall on each beat.
        "01_haru.bms": (haru, [(1, 3), (0, 4), (2, 5), (0, 3)] * 2),
        # Summer night: a firework on every beat; on the last beat the layer
        # is emptied by an index that names no picture.
        "08_natsu.bms": (natsu, [(1, 2), (0, 3), (0, 4), (0, 5)] * 2 + [(1, 2), (0, 3), (0, 4), (0, 9)]),
    }


def picture_lines(pictures, beats):
    """#BMPxx headers, and one 04 and one 07 line per measure of four beats."""
    headers = ["#BMP%s %s" % (base36(p[0]), p[3] if len(p) > 3 else p[1]) for p in pictures]
    objects = []
    for m in range(0, len(beats), 4):
        base = [b for b, _ in beats[m:m + 4]]
        layer = [l for _, l in beats[m:m + 4]]
        if any(base):
            objects.append("#%03d04:%s" % (m // 4, slots(base)))
        if any(layer):
            objects.append("#%03d07:%s" % (m // 4, slots(layer)))
    return headers, objects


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


def write_chart(path, title, genre, artist, bpm, level, rank, player, measures, extra_headers, extra_objects, seed,
                with_music=False):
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
    if with_music:
        head += sound_headers() + ["", "*---------------------- MAIN DATA FIELD", ""]
        body = music(rng, measures, player == 3, seed) + extra_objects
    else:
        # The short test charts name sounds they do not ship, and stay silent.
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
    pictures = song_pictures()
    for i, (name, title, genre, artist, bpm, level, rank, player, measures, headers, objects) in enumerate(SONGS):
        if name in pictures:
            drawings, beats = pictures[name]
            picture_headers, picture_objects = picture_lines(drawings, beats)
            headers = headers + picture_headers
            objects = objects + picture_objects
            for _, file, pixel, *_ in drawings:
                write_png(os.path.join(CHARTS, file), BGA_SIZE[0], BGA_SIZE[1], pixel)
        write_chart(os.path.join(CHARTS, name), title, genre, artist, bpm, level, rank, player, measures, headers,
                    objects, i, with_music=True)
        midi, bmp = flags[name]
        description.append("\t".join([title, genre, artist, str(level), str(rank), bpm, str(player), str(midi),
                                      str(bmp), "charts/" + name]))
    with open(os.path.join(HERE, "demo-list.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(description) + "\n")

    write_sounds()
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
