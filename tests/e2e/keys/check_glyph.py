#!/usr/bin/env python3
"""Whether the first character in the name field of a shot is drawn as a glyph or as a face's
missing-glyph box (a hollow rectangle).

  check_glyph.py SHOT.png   prints the ink's box and how much of its middle column is inked;
                            fails when the field is not found, holds no ink, or its ink is hollow

The field is the rectangle of thin dark lines, wide and 10 to 80 rows high, in the middle band of
the screen (the name dialog's); the caret, the last dark column that runs down most of the field, is
left out. A hollow box inks its middle column only at its top and bottom edges; a glyph such as
"李" inks it down much of its height.
"""
import subprocess
import sys


def gray(path):
    out = subprocess.run(["convert", path, "-colorspace", "Gray", "-depth", "8", "pgm:-"],
                         check=True, capture_output=True).stdout
    head = out.split(b"\n", 3)
    w, h = map(int, head[1].split())
    data = head[3]
    return w, h, [data[y * w:(y + 1) * w] for y in range(h)]


def dark(v):
    return v < 110


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    w, h, rows = gray(argv[1])
    # Long runs of dark pixels, row by row; the field is the pair of runs with the same ends, 10 to
    # 80 rows apart, with light rows between them (its border; the caption band is dark through).
    lines = []
    for y in range(h // 4, h * 3 // 4):
        row, start, run = rows[y], 0, 0
        for x in range(w + 1):
            if x < w and dark(row[x]):
                if run == 0:
                    start = x
                run += 1
                continue
            if run >= w // 5:
                lines.append((y, start, x - 1))
            run = 0
    field = None
    for i, (t, l, r) in enumerate(lines):
        for b, l2, r2 in lines[i + 1:]:
            if 10 <= b - t <= 80 and abs(l2 - l) <= 2 and abs(r2 - r) <= 2 and \
                    not any(dark(rows[y][(l + r) // 2]) for y in range(t + 2, b - 1)):
                field = (t, l, r, b)
                break
        if field:
            break
    if not field:
        print("no field found")
        return 1
    top, left, right, bottom = field
    inside = range(top + 2, bottom - 1)
    columns = range(left + 2, right - 1)
    # The caret: the last column inked over most of the field's height, after some ink.
    ink_cols = [x for x in columns if any(dark(rows[y][x]) for y in inside)]
    if not ink_cols:
        print("the field holds no ink")
        return 1
    carets = [x for x in ink_cols if x > ink_cols[0] + 2 and sum(dark(rows[y][x]) for y in inside) >= len(inside) * 0.7]
    caret = carets[-1] if carets else right
    pts = [(x, y) for y in inside for x in range(left + 2, caret) if dark(rows[y][x])]
    if not pts:
        print("the field holds no character before its caret")
        return 1
    x0, x1 = min(p[0] for p in pts), max(p[0] for p in pts)
    y0, y1 = min(p[1] for p in pts), max(p[1] for p in pts)
    mid = (x0 + x1) // 2
    inked = sum(1 for y in range(y0, y1 + 1) if any(dark(rows[y][x]) for x in (mid - 1, mid, mid + 1)))
    share = inked / (y1 - y0 + 1)
    print(f"field {left},{top}-{right},{bottom}: ink {x0},{y0}-{x1},{y1}, middle column inked over "
          f"{inked} of {y1 - y0 + 1} rows")
    return 0 if share >= 0.4 and y1 - y0 >= 6 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
