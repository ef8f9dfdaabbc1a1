#!/usr/bin/env python3
"""Checks of the trainer's screenshots, the places read from the display set's skin (ecedump).

  check_pron.py rects ECEDUMP SKIN                     prints "ID LEFT TOP RIGHT BOTTOM" of the skin's rectangles
  check_pron.py curves SHOT ECEDUMP SKIN ID VOICECURVES WAV [MODEL]
        the pane ID of the shot shows the amplitude curve that `voicecurves WAV --pane W A [--model MODEL]`
        prints: every 4th column holds exactly the curve's pixels (2a for a > 0, one for 0)
  check_pron.py blank SHOT ECEDUMP SKIN ID             the pane ID holds no curve
  check_pron.py drawn SHOT ECEDUMP SKIN ID             the pane ID draws a curve over every column of its
                                                       left third (a film beside the panes narrows them)
  check_pron.py spans SHOT ECEDUMP SKIN ID             the pane ID's pitch line (blue) is drawn over both the
                                                       first and the last third of its word (the columns
                                                       its amplitude curve rises in), and nowhere beside it
  check_pron.py marked SHOT ECEDUMP SKIN               prints where the text area's red (marked) word lies,
                                                       as fractions of the area's width; fails without one
  check_pron.py bars SHOT ECEDUMP SKIN ROW             prints the number of score bars of the list's row ROW (from 0)
"""
import subprocess
import sys


def image(path):
    """(width, height, rows of (r, g, b)) of a PNG, through ImageMagick."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    px = data[pos:pos + w * h * 3]
    return w, h, [[tuple(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)]


def rects(ecedump, skin):
    """The skin's layout rectangles by id, from ecedump's "stream ID: rectangle L T R B" lines."""
    out = subprocess.run([ecedump, skin], check=True, capture_output=True, text=True).stdout.splitlines()
    found = {}
    for line in out:
        head, _, rest = line.partition(": rectangle ")
        name = head[len("stream "):]
        if rest and name.isdigit():
            found[int(name)] = [int(x) for x in rest.split()]
    return found


def whiteish(c):
    return min(c) >= 235


def curve_pixels(rows, x, top, bottom):
    return sum(1 for y in range(top, bottom) if not whiteish(rows[y][x]))


def blueish(c):
    return c[2] >= 180 and c[0] <= 70 and c[1] <= 70


def spans(rows, pane, left, top, right, bottom):
    """The pitch line against the word in a pane: 0 when it spans the word and stays on it."""
    mid = (top + bottom) // 2
    # The pane's own columns: the curve's middle line runs through every one of them; a film
    # beside the panes narrows them.
    end = left + 2
    while end < right - 2 and not whiteish(rows[mid][end]):
        end += 1
    word, pitch = [], []
    for x in range(left + 2, end):
        col = [rows[y][x] for y in range(top + 2, bottom - 2)]
        ink = sum(1 for c in col if not whiteish(c) and not blueish(c))
        if 2 <= ink < len(col) - 4:  # a rising amplitude; not the frame nor the play cursor
            word.append(x)
        if any(blueish(c) for c in col):
            pitch.append(x)
    if not word or not pitch:
        print(f"pane {pane}: {len(word)} columns of the word, {len(pitch)} of its pitch")
        return 1
    a, b = word[0], word[-1]
    third = (b - a + 1) // 3
    first = sum(1 for x in pitch if a <= x < a + third)
    last = sum(1 for x in pitch if b - third < x <= b)
    beside = sum(1 for x in pitch if x < a or x > b)
    print(f"pane {pane}: word in columns {a - left} to {b - left}, its pitch over {first} columns of its first "
          f"third, {last} of its last, {beside} beside it")
    return 0 if first and last and not beside else 1


def main(argv):
    if len(argv) >= 4 and argv[1] == "rects":
        for k, v in sorted(rects(argv[2], argv[3]).items()):
            print(k, *v)
        return 0
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    cmd, shot, ecedump, skin = argv[1:5]
    r = rects(ecedump, skin)
    w, h, rows = image(shot)
    if cmd == "spans":
        return spans(rows, argv[5], *r[int(argv[5])])
    if cmd in ("curves", "blank", "drawn"):
        left, top, right, bottom = r[int(argv[5])]
        width, amplitude = right - left, (bottom - top) // 2 - 2
        if cmd == "drawn":
            columns = range(left + 2, left + (right - left) // 3)
            empty = [x - left for x in columns if not curve_pixels(rows, x, top + 1, bottom - 1)]
            print(f"pane {argv[5]}: {len(columns) - len(empty)} of {len(columns)} columns of its left third drawn")
            return 1 if empty else 0
        if cmd == "blank":
            bad = [x for x in range(left, right) if curve_pixels(rows, x, top, bottom)]
            if bad:
                print(f"pane {argv[5]}: curve pixels in {len(bad)} columns (first {bad[0] - left})")
                return 1
            print(f"pane {argv[5]}: blank")
            return 0
        args = [argv[6], argv[7], "--pane", str(width), str(amplitude)] + (["--model", argv[8]] if len(argv) > 8 else [])
        printed = subprocess.run(args, check=True, capture_output=True, text=True).stdout.splitlines()
        values = [int(l.split()[1]) for l in printed if not l.startswith("#")]
        if len(values) != width:
            print(f"voicecurves printed {len(values)} columns for a pane of {width}")
            return 1
        wrong = []
        for i in range(0, width, 4):
            want = 2 * values[i] if values[i] > 0 else 1
            got = curve_pixels(rows, left + i, top, bottom)
            if got >= bottom - top - 1:
                continue  # the play cursor's column
            if got != want:
                wrong.append((i, want, got))
        drawn = sum(1 for v in values if v > 1)
        print(f"pane {argv[5]}: {width} columns, {drawn} above the floor, {len(wrong)} of {len(range(0, width, 4))} checked differ")
        for i, want, got in wrong[:10]:
            print(f"  column {i}: voicecurves {want} pixels, shot {got}")
        return 1 if wrong or drawn == 0 else 0
    if cmd == "marked":
        left, top, right, bottom = r[1138]
        y = (top + bottom) // 2
        red = [x for x in range(left, right) if rows[y][x][0] >= 150 and rows[y][x][1] <= 70 and rows[y][x][2] <= 70]
        if not red:
            print("no marked word")
            return 1
        print(f"marked word from {(red[0] - left) / (right - left):.2f} to {(red[-1] - left) / (right - left):.2f}")
        return 0
    if cmd == "bars":
        left, top, right, bottom = r[1125]
        row = int(argv[5])
        height = w // 40
        y = top + row * height + height // 2
        runs, inside = 0, False
        for x in range(left, right):
            c = rows[y][x]
            bar = (abs(c[0] - 151) < 40 and abs(c[1] - 44) < 40 and abs(c[2] - 11) < 40) or \
                  (abs(c[0] - 233) < 40 and abs(c[1] - 168) < 40 and abs(c[2] - 124) < 40)
            if bar and not inside:
                runs += 1
            inside = bar
        print(runs)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
