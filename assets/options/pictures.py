#!/usr/bin/env python3
"""Writes the SVG pictures of the options screen's skin "Opt" (and its pages "OptDl", "OptRe")
into the folder given, and prints their names (without ".svg"), one a line.

Drawn at 1024 x 768 scale with the look's palette and button styles (assets/look/look.py): the
screen's background with the title band, two tabs, the keep and cancel squares; each page's own
background (a white panel with the slider tracks and the level meter's frame), check-box and
radio rows, the slider knob and the measure pill. Captions are the program's text windows.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "look"))
import look  # noqa: E402
from look import INK, SKY, MIST, PAPER, WHITE, SUN, GREY, LINE, svg, rrect, circle  # noqa: E402

look.ICONS.setdefault("check", {"d": "M6 17 L13 24 L26 9"})
look.ICONS.setdefault("cross", {"d": "M9 9 L23 23 M23 9 L9 23"})

PAGE_W, PAGE_H = 880, 480
ROW_W, ROW_H = 368, 40
# Slider tracks in page coordinates (left, top, right, bottom) and their number of steps.
TRACKS_DL = [(48, 52, 408, 92, 10), (48, 236, 408, 276, 7), (480, 228, 840, 268, 6)]
TRACKS_RE = [(480, 100, 800, 140, 18)]
METER = (472, 112, 856, 128)


def background():
    body = look.title_band(1024)
    body += rrect(72, 136, 880, 480, 16, WHITE, MIST, 2)
    return svg(1024, 704, body, PAPER)


def track(l, t, r, b, steps):
    cy = (t + b) / 2
    out = rrect(l - 4, cy - 4, r - l + 8, 8, 4, MIST)
    for k in range(steps + 1):
        x = l + (r - l) * k / steps
        out += rrect(x - 1, cy + 8, 2, 6, 1, MIST)
    return out


def page(tracks, meter=None):
    body = rrect(1, 1, PAGE_W - 2, PAGE_H - 2, 16, WHITE, MIST, 2)
    for t in tracks:
        body += track(*t)
    if meter:
        l, t, r, b = meter
        body += rrect(l - 2, t - 2, r - l + 4, b - t + 4, 3, WHITE, MIST, 2)
    return svg(PAGE_W, PAGE_H, body, PAPER)


def tab(state, selected):
    w, h = 320, 48
    st = state % 4
    shift = 1 if st == 1 else 0
    path = f"M{2 + shift} {h} V{14 + shift} Q{2 + shift} {2 + shift} {14 + shift} {2 + shift} H{w - 14} Q{w - 2} 2 {w - 2} 14 V{h}"
    if selected:
        fill, stroke, sw = WHITE, INK, 2
    elif st == 0:
        fill, stroke, sw = MIST, MIST, 2
    elif st == 1:
        fill, stroke, sw = SKY, INK, 2
    elif st == 2:
        fill, stroke, sw = MIST, SKY, 3
    else:
        fill, stroke, sw = LINE, GREY, 2
    body = f'<path d="{path}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}"/>'
    if selected:
        body += rrect(16, 4, w - 32, 5, 2.5, SUN)
    return svg(w, h, body, PAPER)


def row(state, kind):
    """A check-box or radio row: the mark on the left, the caption's room on the right."""
    st = state % 4
    on = state >= 4
    shift = 1 if st == 1 else 0
    # The caption is a text window under the row's picture: everything right of the mark stays
    # the transparent white, so hover shows on the mark alone.
    body = ""
    fill, stroke, mark = WHITE, INK, INK
    sw = 2
    if st == 2:
        fill, stroke, sw = MIST if not on else SUN, SKY, 3
    elif st == 1:
        fill, mark = INK, WHITE
    elif st == 3:
        fill, stroke, mark = LINE, GREY, GREY
    elif on:
        fill = SUN
    x, y = 8 + shift, 8 + shift
    if kind == "case":
        body += rrect(x + 1, y + 1, 22, 22, 5, fill, stroke, sw)
        if on:
            body += (f'<path d="M{x + 6} {y + 12} L{x + 10.5} {y + 16.5} L{x + 18} {y + 7}" fill="none" '
                     f'stroke="{mark}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>')
    else:
        body += circle(x + 12, y + 12, 11, fill, stroke, sw)
        if on:
            body += circle(x + 12, y + 12, 5, mark)
    return svg(ROW_W, ROW_H, body, WHITE)


def knob(state):
    w, h = 24, 36
    st = state % 4
    shift = 1 if st == 1 else 0
    if st == 0:
        body = rrect(1, 1, w - 2, h - 2, 8, WHITE, INK, 2)
    elif st == 1:
        body = rrect(1 + shift, 1 + shift, w - 3, h - 3, 8, INK, INK, 2)
    elif st == 2:
        body = rrect(1.5, 1.5, w - 3, h - 3, 8, MIST, SKY, 3)
    else:
        body = rrect(1, 1, w - 2, h - 2, 8, LINE, GREY, 2)
    return svg(w, h, body, WHITE)


def measure(state):
    """The measure button: the sound-bars icon in a rounded square where a row has its mark; its
    caption is a text window beside it."""
    st = state % 4
    shift = 1 if st == 1 else 0
    size = 32
    if st == 0:
        body = rrect(5, 5, size - 2, size - 2, 8, WHITE, INK, 2)
        fg = INK
    elif st == 1:
        body = rrect(5 + shift, 5 + shift, size - 3, size - 3, 8, INK, INK, 2)
        fg = WHITE
    elif st == 2:
        body = rrect(5.5, 5.5, size - 3, size - 3, 8, MIST, SKY, 3)
        fg = INK
    else:
        body = rrect(5, 5, size - 2, size - 2, 8, LINE, GREY, 2)
        fg = GREY
    return svg(ROW_W, ROW_H, body + look.icon("waves", fg, 7 + shift, 7 + shift, 0.875, 3.0), WHITE)


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    pics = {"fond": background(), "pagedl": page(TRACKS_DL, METER), "pagere": page(TRACKS_RE)}
    for s in range(4):
        pics[f"onglet{s}"] = tab(s, False)
        pics[f"onglets{s}"] = tab(s, True)
        pics[f"bouton{s}"] = knob(s)
        pics[f"mesure{s}"] = measure(s)
        pics[f"garder{s}"] = look.square("check", s, 56, PAPER)
        pics[f"annuler{s}"] = look.square("cross", s, 56, PAPER)
    for s in range(8):
        pics[f"case{s}"] = row(s, "case")
        pics[f"radio{s}"] = row(s, "radio")
    for name, content in sorted(pics.items()):
        look.write(os.path.join(outdir, name + ".svg"), content)
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
