#!/usr/bin/env python3
"""Writes the SVG pictures of the video exercise's skins "VidEx" (a question) and "VidSy" (the
summary) into the folder given, in the exercise screen's look (its buttons, badges and clock
plate come from assets/exo/pictures.py)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "exo"))
import pictures as exo  # noqa: E402

INK, SKY, MIST, PAPER, WHITE = exo.INK, exo.SKY, exo.MIST, exo.PAPER, exo.WHITE
SUN, RIGHT, GREY = exo.SUN, exo.RIGHT, exo.GREY

# The icons this screen adds: the previous question and the summary (a list).
exo.ICONS["prev"] = '<path d="M24 6 H12 L8 10 V26 H24 Z M20 17 H12 M15 13 L11 17 L15 21" fill="none"/>'
exo.ICONS["summary"] = ('<path d="M7 8 H9 M13 8 H25 M7 16 H9 M13 16 H25 M7 24 H9 M13 24 H25" fill="none"/>')

BOX = {"n": (WHITE, INK), "p": (MIST, INK), "h": (MIST, SKY), "d": (PAPER, GREY)}


def svg(w, h, body):
    return exo.svg(w, h, body)


def tick(look, ticked):
    fill, ring = BOX[look]
    mark = (f'  <path d="M9 17 L14 22 L24 10" fill="none" stroke="{ring}" stroke-width="4" '
            f'stroke-linecap="round" stroke-linejoin="round"/>\n') if ticked else ""
    return svg(32, 32, f'  <rect x="3" y="3" width="26" height="26" rx="6" fill="{fill}" stroke="{ring}" '
                       f'stroke-width="3"/>\n{mark}')


def status(kind):
    # Right at the first check, right after failures, wrong or solution taken, not answered.
    colour = {"first": RIGHT, "after": SKY, "wrong": WRONG, "none": GREY}[kind]
    mark = {
        "first": '<path d="M9 17 L14 22 L24 10"/>',
        "after": '<path d="M9 17 L14 22 L24 10"/><circle cx="26" cy="6" r="3"/>',
        "wrong": '<path d="M10 10 L22 22 M22 10 L10 22"/>',
        "none": '<path d="M11 16 H21"/>',
    }[kind]
    return svg(32, 32, f'  <circle cx="16" cy="16" r="14" fill="{colour}"/>\n'
                       f'  <g fill="none" stroke="{WHITE}" stroke-width="4" stroke-linecap="round" '
                       f'stroke-linejoin="round">{mark}</g>\n')


WRONG = "#d1495b"


def verdict(right):
    # The exercise screen's badge of success at a third of its size; a wrong answer gets a cross
    # in the summary's colour of a wrong question (the screen's eye would read as "solution").
    if right:
        body = exo.badge("succeeded")
    else:
        body = svg(160, 160,
                   f'  <circle cx="80" cy="80" r="72" fill="{WRONG}"/>\n'
                   f'  <path d="M52 52 L108 108 M108 52 L52 108" fill="none" stroke="{WHITE}" stroke-width="14" '
                   f'stroke-linecap="round"/>\n')
    return body.replace('width="160" height="160"', 'width="56" height="56"', 1)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    pics = {"fond": exo.background(), "chrono": exo.clock(), "vide": exo.nothing(),
            "juste": verdict(True), "faux": verdict(False)}
    for icon in ("check", "solution", "next", "prev", "summary"):
        for look in "nphd":
            pics[f"{icon}{look}"] = exo.button(icon, look)
    for look in BOX:
        pics[f"box{look}"] = tick(look, False)
        pics[f"ticked{look}"] = tick(look, True)
    for kind in ("first", "after", "wrong", "none"):
        pics[f"st{kind}"] = status(kind)
    for name, text in pics.items():
        path = os.path.join(folder, name + ".svg")
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            with open(path, "w") as f:
                f.write(text)
    print(";".join(sorted(pics)))


if __name__ == "__main__":
    main(sys.argv[1])
