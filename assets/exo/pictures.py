#!/usr/bin/env python3
"""Writes the SVG pictures of the exercise screen's skin "Exo" into the folder given.

Drawn at 1024 x 768 scale after the look's guide (assets/README.md): paper screen with the ink title
band, a white content panel, tabs with the icons of the exercise types, 56-pixel command buttons with line
icons, and the two end pictures of a page. Transparent areas come out black, the colour the skin
leaves out, so no picture uses pure black.
"""
import os
import sys

import choice

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "look"))
import look as look_icons  # noqa: E402

INK, SKY, MIST, PAPER, WHITE = "#1b4965", "#5fa8d3", "#cae9ff", "#f1f7fb", "#ffffff"
SUN, RIGHT, GREY = "#ffd166", "#2a9d8f", "#9aa5b1"
FONT = "DejaVu Sans, Liberation Sans, sans-serif"


def svg(w, h, body, size=None):
    # `size`: the square the picture is drawn into, when it is not its own units.
    dw, dh = (size, size) if size else (w, h)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{dw}" height="{dh}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def background():
    return svg(1024, 768,
               f'  <rect width="1024" height="768" fill="{PAPER}"/>\n'
               f'  <rect width="1024" height="72" fill="{INK}"/>\n'
               f'  <rect y="72" width="1024" height="4" fill="{SKY}"/>\n'
               f'  <rect x="24" y="127" width="976" height="555" rx="12" fill="{WHITE}" stroke="{MIST}" '
               f'stroke-width="2"/>\n')


# The four looks of a set: fill, outline, ink of the icon, shift.
LOOKS = {
    "n": (WHITE, INK, INK, 0),
    "p": (INK, INK, WHITE, 1),
    "h": (SKY, SKY, WHITE, 0),
    "d": (PAPER, GREY, GREY, 0),
    "s": (SUN, INK, INK, 0),
}


def tab(number, look):
    # The type's own icon, the one of the exercise menus; its name is the tab's tooltip.
    fill, outline, ink, shift = LOOKS[look]
    return svg(80, 48,
               f'  <path d="M2 46 V14 Q2 2 14 2 H66 Q78 2 78 14 V46 Z" fill="{fill}" stroke="{outline}" '
               f'stroke-width="2" transform="translate({shift} {shift})"/>\n'
               f'  {look_icons.icon(look_icons.MENU_ICONS[number], ink, 25 + shift, 10 + shift, 30 / 32, 3.0)}\n')


ICONS = {
    # An arrow bending left.
    "back": '<path d="M12 12 L6 18 L12 24 M6 18 H20 Q26 18 26 24 Q26 28 22 28" fill="none"/>',
    # A house.
    "home": '<path d="M5 16 L16 6 L27 16 M9 13 V27 H23 V13 M14 27 V20 H18 V27" fill="none"/>',
    # Another exercise: an arrow to the right over a page.
    "next": '<path d="M8 6 H20 L24 10 V26 H8 Z M12 17 H20 M17 13 L21 17 L17 21" fill="none"/>',
    # A microphone, and the same struck through.
    "mic": '<path d="M13 6 H19 V18 Q19 21 16 21 Q13 21 13 18 Z M9 16 Q9 25 16 25 Q23 25 23 16 M16 25 V29 '
           'M11 29 H21" fill="none"/>',
    "micoff": '<path d="M13 6 H19 V18 Q19 21 16 21 Q13 21 13 18 Z M9 16 Q9 25 16 25 Q23 25 23 16 M16 25 V29 '
              'M11 29 H21 M6 6 L26 28" fill="none"/>',
    # Listen again: a loudspeaker with two sound waves.
    "listen": '<path d="M5 12 H10 L17 6 V26 L10 20 H5 Z M21 12 Q24 16 21 20 M24 8 Q30 16 24 24" fill="none"/>',
    # Check: a tick; solution: an eye.
    "check": '<path d="M7 17 L13 23 L25 9" fill="none"/>',
    "solution": '<path d="M4 16 Q16 5 28 16 Q16 27 4 16 Z" fill="none"/><circle cx="16" cy="16" r="4"/>',
}


def button(icon, look, size=56):
    fill, outline, ink, shift = LOOKS[look]
    body = ICONS[icon]
    # Drawn on the 56-unit square; the screen's own commands in the tab row take 48 pixels.
    return svg(56, 56,
               f'  <g transform="translate({shift} {shift})">\n'
               f'    <rect x="2" y="2" width="52" height="52" rx="12" fill="{fill}" stroke="{outline}" '
               f'stroke-width="2"/>\n'
               f'    <g transform="translate(12 12)" stroke="{ink}" fill="{ink}" stroke-width="3" '
               f'stroke-linecap="round" stroke-linejoin="round">{body}</g>\n'
               f'  </g>\n', size)


def badge(kind):
    if kind == "succeeded":
        return svg(160, 160,
                   f'  <circle cx="80" cy="80" r="72" fill="{RIGHT}"/>\n'
                   f'  <path d="M44 82 L70 108 L118 56" fill="none" stroke="{WHITE}" stroke-width="14" '
                   f'stroke-linecap="round" stroke-linejoin="round"/>\n')
    return svg(160, 160,
               f'  <circle cx="80" cy="80" r="72" fill="{SUN}"/>\n'
               f'  <path d="M28 80 Q80 32 132 80 Q80 128 28 80 Z" fill="{WHITE}" stroke="{INK}" stroke-width="8"/>\n'
               f'  <circle cx="80" cy="80" r="18" fill="{INK}"/>\n')


def clock():
    # The clock's captions are white: it stands on an ink plate, in the tab row beside the tabs.
    return svg(152, 44, f'  <rect x="1" y="1" width="150" height="42" rx="10" fill="{INK}"/>\n')


def nothing():
    # A picture of the left-out colour only: the clock shows nothing while it has nothing to show.
    return svg(8, 8, '')


def main(folder):
    os.makedirs(folder, exist_ok=True)
    pictures = {"fond": background(), "reussi": badge("succeeded"), "solution": badge("solution"), "chrono": clock(), "vide": nothing()}
    for n in range(1, 12):
        for look in "nphds":
            pictures[f"tab{n}{look}"] = tab(n, look)
    for icon in ICONS:
        for look in "nphds":
            pictures[f"{icon}{look}"] = button(icon, look)
    for icon in ("next", "mic", "micoff"):
        for look in "nphd":
            pictures[f"{icon}48{look}"] = button(icon, look, 48)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import jeux
    pictures.update(jeux.pictures())
    pictures.update(choice.pictures())
    for name, text in pictures.items():
        path = os.path.join(folder, name + ".svg")
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            with open(path, "w") as f:
                f.write(text)
    print(";".join(sorted(pictures)))


if __name__ == "__main__":
    main(sys.argv[1])
