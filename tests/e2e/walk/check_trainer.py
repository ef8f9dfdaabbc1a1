#!/usr/bin/env python3
"""The trainer's shot on an exercise's word item with its film: check_trainer.py SHOT WIDTH DEPTH.

The curve panes (the model's and the take's, left of the film's strip) hold only their white,
their frame, the curves' colours and the pitch's blue: no pixel of the film or its frame, no
grey of a disabled pane. The pitch's blue stays inside the panes: none in the gaps above them.
The panes' panels end short of the film's own panel: the screen's paper stands between them (on
the 16-bit sets, where paper and white differ).
Places are those of the 1024 x 768 sets (the skin "Pron"); the film's strip is 252 pixels wide
at the text's right edge (156 at 640 x 480), the panes end 24 (15) pixels before it."""
import subprocess
import sys

shot, width, depth = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
k = 5 / 8 if width == 640 else 1.0
raw = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
w, h = (640, 480) if width == 640 else (1024, 768)


def px(x, y):
    i = (y * w + x) * 3
    return raw[i], raw[i + 1], raw[i + 2]


def near(c, ref, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(c, ref))


S = lambda v: int(v * k)
strip = 156 if width == 640 else 252
right = S(584) - strip - (15 if width == 640 else 24)
allowed = [(255, 255, 255), (151, 44, 11), (233, 168, 124), (0, 0, 255)]
bad = []
for name, (l, t, r, b) in (("model", (40, 188, 584, 348)), ("take", (40, 372, 584, 532))):
    l, t, b = S(l), S(t), S(b)
    r = min(S(r), right)
    for y in range(t + 4, b - 4):
        for x in range(l + 4, r - 4):
            c = px(x, y)
            if not any(near(c, a) for a in allowed):
                bad.append((name, x, y, c))
if bad:
    print("%d foreign pixels in the panes, first %s" % (len(bad), bad[0]), file=sys.stderr)
    sys.exit(1)
blue = 0
for t, b in ((164, 188), (348, 372)):
    for y in range(S(t) + 3, S(b) - 3):
        for x in range(S(40), right):
            c = px(x, y)
            if c[2] > 180 and c[0] < 80 and c[1] < 80:
                blue += 1
if blue:
    print("%d pitch pixels outside the panes" % blue, file=sys.stderr)
    sys.exit(1)
if depth == 16:
    x = S(328)
    paper = [y for y in range(S(190), S(530)) if near(px(x, y), (0xf1, 0xf7, 0xfb), 6) and not near(px(x, y), (255, 255, 255), 6)]
    if len(paper) < (S(530) - S(190)) * 9 // 10:
        print("no paper between the panes' panels and the film's (%d of %d rows)" % (len(paper), S(530) - S(190)),
              file=sys.stderr)
        sys.exit(1)
