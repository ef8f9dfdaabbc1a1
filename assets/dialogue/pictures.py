#!/usr/bin/env python3
"""Writes the SVG pictures of the spoken dialogue screen's skin "Dial" into the folder given.

Drawn at 1024 x 768 scale after the look's guide (assets/README.md): paper screen with the ink title
band, a white panel for the picture and one for the text column, 56-pixel command buttons (previous,
pause with its "go on" set, next, help) and the 40-pixel replay buttons beside the texts. Transparent
areas come out black, the colour the skin leaves out, so no picture uses pure black.
"""
import os
import sys

INK, SKY, MIST, PAPER, WHITE = "#1b4965", "#5fa8d3", "#cae9ff", "#f1f7fb", "#ffffff"
SUN, GREY = "#ffd166", "#9aa5b1"


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def background():
    return svg(1024, 768,
               f'  <rect width="1024" height="768" fill="{PAPER}"/>\n'
               f'  <rect width="1024" height="72" fill="{INK}"/>\n'
               f'  <rect y="72" width="1024" height="4" fill="{SKY}"/>\n'
               # The picture's panel and the text column's panel.
               f'  <rect x="12" y="92" width="520" height="392" rx="12" fill="{WHITE}" stroke="{MIST}" '
               f'stroke-width="2"/>\n'
               f'  <rect x="540" y="92" width="472" height="600" rx="12" fill="{WHITE}" stroke="{MIST}" '
               f'stroke-width="2"/>\n')


LOOKS = {
    "n": (WHITE, INK, INK, 0),
    "p": (INK, INK, WHITE, 1),
    "h": (MIST, SKY, INK, 0),
    "d": (PAPER, GREY, GREY, 0),
    "s": (SUN, INK, INK, 0),
}

ICONS = {
    "prev": '<path d="M20 7 L10 16 L20 25" fill="none"/>',
    "next": '<path d="M12 7 L22 16 L12 25" fill="none"/>',
    "pause": '<path d="M11 8 V24 M21 8 V24" fill="none"/>',
    "play": '<path d="M11 7 L24 16 L11 25 Z" fill="none"/>',
    "help": '<path d="M11 12 Q11 6 16 6 Q21 6 21 11 Q21 15 16 17 V20" fill="none"/><circle cx="16" cy="25" r="1.6"/>',
    # A loudspeaker with two waves.
    "sound": '<path d="M5 13 H10 L16 8 V24 L10 19 H5 Z" fill="none"/>'
             '<path d="M20 12 Q23 16 20 20 M23 9 Q28 16 23 23" fill="none"/>',
}


def button(icon, look, size):
    fill, outline, ink, shift = LOOKS[look]
    corner = 12 if size >= 56 else 10
    scale = (size - 24) / 32.0
    return svg(size, size,
               f'  <g transform="translate({shift} {shift})">\n'
               f'    <rect x="2" y="2" width="{size - 4}" height="{size - 4}" rx="{corner}" fill="{fill}" '
               f'stroke="{outline}" stroke-width="2"/>\n'
               f'    <g transform="translate(12 12) scale({scale:.3f})" stroke="{ink}" fill="{ink}" stroke-width="3" '
               f'stroke-linecap="round" stroke-linejoin="round">{ICONS[icon]}</g>\n'
               f'  </g>\n')


def main(out):
    os.makedirs(out, exist_ok=True)
    names = []

    def write(name, content):
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(content)
        names.append(name)

    write("fond", background())
    for icon in ("prev", "next", "pause", "help"):
        for look in "nphd":
            write(f"{icon}{look}", button(icon, look, 56))
    for look in "nphd":
        write(f"play{look}", button("play", "s" if look == "n" else look, 56))
        write(f"sound{look}", button("sound", look, 40))
    print(";".join(names))


if __name__ == "__main__":
    main(sys.argv[1])
