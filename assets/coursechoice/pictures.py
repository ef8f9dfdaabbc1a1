#!/usr/bin/env python3
"""Writes the SVG pictures of the course-choice screen's skin "ChoC" into the folder given, and
prints their names (without ".svg"), one a line.

Drawn at 1024 x 768 scale with the look's palette and styles (assets/look/look.py): the screen's
background (title band, a white panel holding the six course places), the page buttons, and one
language button per language the interface names: its two-letter mark in a pill with a chevron
that says it opens the list.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "look"))
import look  # noqa: E402
from look import INK, SKY, MIST, PAPER, WHITE, SUN, svg, rrect, circle, text  # noqa: E402

look.ICONS.setdefault("left", {"d": "M19 7 L10 16 L19 25"})
look.ICONS.setdefault("right", {"d": "M13 7 L22 16 L13 25"})

# The languages with an interface name (texts 4001..4013): button id, the mark it shows.
LANGUAGES = [(6001, "FR"), (6002, "EN"), (6003, "DE"), (6004, "ES"), (6005, "IT"), (6006, "US"),
             (6007, "NL"), (6008, "DA"), (6009, "JA"), (6010, "AR"), (6011, "HE"), (6012, "HU"),
             (6013, "KO")]


def background():
    body = look.title_band(1024)
    body += rrect(72, 96, 880, 520, 16, WHITE, MIST, 2)
    return svg(1024, 704, body, PAPER)


def language(mark):
    w, h = 88, 48
    body = rrect(1, 1, w - 2, h - 2, 23, WHITE, INK, 2)
    body += circle(24, 24, 17, SUN)
    body += text(24, 31, mark, 16, INK)
    body += look.icon("right", INK, 136, 8, 1.0, 3.0).replace("translate(136 8)", "translate(84 8) rotate(90)")
    return svg(w, h, body, PAPER)


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    pics = {"fond": background()}
    for s in range(4):
        pics[f"precedent{s}"] = look.square("left", s, 56, PAPER)
        pics[f"suivant{s}"] = look.square("right", s, 56, PAPER)
    for ident, mark in LANGUAGES:
        pics[f"langue{ident}"] = language(mark)
    for name, content in sorted(pics.items()):
        look.write(os.path.join(outdir, name + ".svg"), content)
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
