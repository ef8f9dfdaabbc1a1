#!/usr/bin/env python3
"""The program's own look as SVG pictures: the palette, the icons and the button styles of
assets/README.md, and the pictures of the shell's screens drawn with them.

    look.py SCREEN OUTDIR           every picture of one screen (acc, barre, titre, credi, menu)
    look.py button STYLE ICON OUTDIR NAME [SURFACE]
                                    the four states of one button: NAME0.svg (normal), NAME1.svg
                                    (pressed), NAME2.svg (hovered), NAME3.svg (disabled); with style
                                    "toggle" also NAME4..7.svg, the second image set (on)
    look.py icons                   the names of the icons
    look.py names SCREEN            the names of the pictures SCREEN writes, one a line (the build
                                    reads them to know its outputs)

Pictures are drawn in the places of the 1024 x 768 sets; vls_skin() draws them at 640/1024 for the
06 sets. Every button picture is filled with the colour of the surface it sits on: its top-left
pixel is the colour a sprite leaves out, so rounded corners blend into the screen without fringes.
"""
import math
import os
import sys

# ---- palette (assets/README.md)
INK = "#1b4965"
SKY = "#5fa8d3"
MIST = "#cae9ff"
PAPER = "#f1f7fb"
WHITE = "#ffffff"
SUN = "#ffd166"
RIGHT = "#2a9d8f"
WRONG = "#d1495b"
GREY = "#9aa5b1"
TEXT = "#14213d"
LINE = "#dbe7f0"  # disabled fills and faint separators: between paper and mist
FONT = "DejaVu Sans, Liberation Sans, sans-serif"


# ---- icons: strokes on a 32-unit grid, 3 units wide, round caps and joins; solid marks as "dot"
def _cog():
    parts = ["M16 10.5 A5.5 5.5 0 1 1 15.99 10.5 Z"]
    for k in range(8):
        a = math.pi * k / 4
        x1, y1 = 16 + 8 * math.cos(a), 16 + 8 * math.sin(a)
        x2, y2 = 16 + 12 * math.cos(a), 16 + 12 * math.sin(a)
        parts.append(f"M{x1:.2f} {y1:.2f} L{x2:.2f} {y2:.2f}")
    parts.append("M24 16 A8 8 0 1 1 23.99 15.9")
    return " ".join(parts)


def _star():
    pts = []
    for k in range(10):
        r = 11.5 if k % 2 == 0 else 5
        a = -math.pi / 2 + math.pi * k / 5
        pts.append(f"{16 + r * math.cos(a):.2f} {16.8 + r * math.sin(a):.2f}")
    return "M" + " L".join(pts) + " Z"


ICONS = {
    "home": {"d": "M5 15 L16 6 L27 15 M9 12.5 V26 H23 V12.5 M14 26 V19 H18 V26"},
    "back": {"d": "M12 7 L5 14 L12 21 M5 14 H19 A7 7 0 0 1 19 28 H13"},
    "dialogue": {"d": "M7 7 H25 A3 3 0 0 1 28 10 V19 A3 3 0 0 1 25 22 H15 L9 27 V22 H7 A3 3 0 0 1 4 19 V10 A3 3 0 0 1 7 7 Z M10 12.5 H22 M10 16.5 H18"},
    "pronunciation": {"d": "M3 16 C6 10.5 11 10.5 13.5 12.5 C16 10.5 21 10.5 24 16 C21 21.5 6 21.5 3 16 Z M3 16 H24 M27 11.5 A6 6 0 0 1 27 20.5 M30 8.5 A10 10 0 0 1 30 23.5"},
    "exercises": {"d": "M21 5 L27 11 L12 26 L5 27 L6 20 Z M18 8 L24 14"},
    "book": {"d": "M16 9 C13 6.5 8 6 4 7 V25 C8 24 13 24.5 16 27 C19 24.5 24 24 28 25 V7 C24 6 19 6.5 16 9 Z M16 9 V27"},
    "video": {"d": "M4 8 H28 V24 H4 Z M9 8 V24 M23 8 V24", "dot": "M13.5 12 L19.5 16 L13.5 20 Z"},
    "statistics": {"d": "M4 27 H28 M8 27 V18 M14 27 V10 M20 27 V14 M26 27 V6"},
    "options": {"d": _cog()},
    "help": {"d": "M10.5 11.5 A5.5 5.5 0 1 1 18.5 16.4 C16.8 17.3 16 18.3 16 20.5", "dot": "M16 23.2 A1.9 1.9 0 1 1 15.99 23.2 Z"},
    "contexthelp": {"d": "M6 9 A4.5 4.5 0 1 1 12.5 13 C11.2 13.8 10.5 14.6 10.5 16.5 M17 13 L27 22 L22.5 22.5 L25 28 L22.5 29 L20 23.5 L17 26.5 Z", "dot": "M10.5 19.6 A1.7 1.7 0 1 1 10.49 19.6 Z"},
    "quit": {"d": "M6 28 H26 M9 28 V4 H23 V28 M9 4 L18 7 V28", "dot": "M15 16 A1.6 1.6 0 1 1 14.99 16 Z"},
    "courses": {"d": "M5 5 H14 V14 H5 Z M18 5 H27 V14 H18 Z M5 18 H14 V27 H5 Z M18 18 H27 V27 H18 Z"},
    "tutorial": {"d": "M16 4.5 A11.5 11.5 0 1 1 15.99 4.5 Z", "dot": "M13 10.5 L22 16 L13 21.5 Z"},
    "credits": {"d": _star()},
    "matching": {"d": "M4 9 H10 M4 23 H10 M22 9 H28 M22 23 H28 M10 9 L22 23 M10 23 L22 9"},
    "ordering": {"d": "M5 8 H27 M5 16 H20 M5 24 H13"},
    "gapfill": {"d": "M4 16 H9 M23 16 H28 M12 11 H20 V21 H12 Z"},
    "letters": {"d": "M5 26 L11 7 L17 26 M7.5 19 H14.5 M21 11 A4 4 0 1 1 25.5 15 C24.3 15.8 24 16.5 24 18.5", "dot": "M24 22.6 A1.7 1.7 0 1 1 23.99 22.6 Z"},
    "dictation": {"d": "M6 7 H19 M6 13 H19 M6 19 H12 M24 6 L28 10 L18 20 L14 21 L15 17 Z"},
    "list": {"d": "M11 8 H27 M11 16 H27 M11 24 H27", "dot": "M6 6 H8 V10 H6 Z M6 14 H8 V18 H6 Z M6 22 H8 V26 H6 Z"},
    "missingword": {"d": "M4 10 H28 M4 22 H9 M23 22 H28 M12 17 H20 V27 H12 Z"},
    "pictureword": {"d": "M4 6 H28 V22 H4 Z M4 19 L11 12 L17 18 L21 14 L28 21 M8 27 H24"},
    "crossword": {"d": "M5 5 H27 V27 H5 Z M12.3 5 V27 M19.7 5 V27 M5 12.3 H27 M5 19.7 H27", "dot": "M19.7 5 H27 V12.3 H19.7 Z M5 19.7 H12.3 V27 H5 Z"},
    "waves": {"d": "M3 16 H6 M8 11 V21 M12 7 V25 M16 12 V20 M20 9 V23 M24 13 V19 M28 16 H29"},
    "translation": {"d": "M4 6 H19 V17 H11 L7 21 V17 H4 Z M22 12 H28 V23 H25 V27 L21 23 H15 V20"},
}


def icon(name, colour, x, y, scale=1.0, width=3.0):
    """The icon `name` with its 32-unit box at (x, y), drawn in `colour`."""
    ic = ICONS[name]
    out = [f'<g transform="translate({x:g} {y:g}) scale({scale:g})">']
    out.append(f'<path d="{ic["d"]}" fill="none" stroke="{colour}" stroke-width="{width:g}" '
               'stroke-linecap="round" stroke-linejoin="round"/>')
    if "dot" in ic:
        out.append(f'<path d="{ic["dot"]}" fill="{colour}"/>')
    out.append("</g>")
    return "".join(out)


def svg(w, h, body, surface=None):
    bg = f'<rect width="{w}" height="{h}" fill="{surface}"/>' if surface else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{bg}{body}</svg>\n')


def rrect(x, y, w, h, r, fill, stroke=None, sw=0, dash=None):
    s = f' stroke="{stroke}" stroke-width="{sw:g}"' if stroke else ""
    if dash:
        s += f' stroke-dasharray="{dash}"'
    return f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" fill="{fill}"{s}/>'


def circle(cx, cy, r, fill, stroke=None, sw=0):
    s = f' stroke="{stroke}" stroke-width="{sw:g}"' if stroke else ""
    return f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{fill}"{s}/>'


def text(x, y, s, size, colour, weight="bold", anchor="middle"):
    return (f'<text x="{x:g}" y="{y:g}" font-family="{FONT}" font-size="{size:g}" font-weight="{weight}" '
            f'fill="{colour}" text-anchor="{anchor}">{s}</text>')


# ---- button styles: each answers the SVG of one state (0 normal, 1 pressed, 2 hovered, 3
# disabled, 4 to 7 the same in the "on" set)
def square(ic, state, size=56, surface=PAPER):
    """Command buttons: a rounded square with a centred icon."""
    on = state >= 4
    st = state % 4
    m = 1  # half the outline
    r = size * 12 / 56
    sc = size / 56 * 1.0 if size >= 48 else size / 48
    isz = 32 * sc
    off = (size - isz) / 2
    shift = 1 if st == 1 else 0
    if st == 0:
        body = rrect(m, m, size - 2 * m, size - 2 * m, r, SUN if on else WHITE, INK, 2)
        fg = INK
    elif st == 1:
        body = rrect(m + shift, m + shift, size - 2 * m - 1, size - 2 * m - 1, r, INK, INK, 2)
        fg = WHITE
    elif st == 2:
        body = rrect(1.5, 1.5, size - 3, size - 3, r, SUN if on else MIST, SKY, 3)
        fg = INK
    else:
        body = rrect(m, m, size - 2 * m, size - 2 * m, r, LINE, GREY, 2)
        fg = GREY
    return svg(size, size, body + icon(ic, fg, off + shift, off + shift, sc), surface)


def card(ic, state, w=272, h=192, surface=PAPER):
    """The home screen's large choices: a white card, the icon in a disc, a caption band below
    (the caption is the button's own text, painted by the program)."""
    st = state % 4
    shift = 1 if st == 1 else 0
    cx, cy, r = w / 2 + shift, 76 + shift, 46
    if st == 0:
        body = rrect(1, 1, w - 2, h - 2, 16, WHITE, MIST, 2) + circle(cx, cy, r, MIST)
        fg = INK
    elif st == 1:
        body = rrect(2 + shift, 2 + shift, w - 4, h - 4, 16, WHITE, INK, 4) + circle(cx, cy, r, INK)
        fg = WHITE
    elif st == 2:
        body = rrect(2, 2, w - 4, h - 4, 16, WHITE, SKY, 4) + circle(cx, cy, r, SKY)
        fg = INK
    else:
        body = rrect(1, 1, w - 2, h - 2, 16, PAPER, GREY, 2, "8 6") + circle(cx, cy, r, LINE)
        fg = GREY
    return svg(w, h, body + icon(ic, fg, cx - 32, cy - 32, 2.0, 2.6), surface)


def pill(ic, state, w=160, h=56, surface=PAPER):
    """The home screen's small choices: a white pill, the icon in a disc on the left, the caption
    on the right (painted by the program)."""
    st = state % 4
    shift = 1 if st == 1 else 0
    r = h / 2
    cx, cy = r + shift, r + shift
    if st == 0:
        body = rrect(1, 1, w - 2, h - 2, r - 1, WHITE, MIST, 2) + circle(cx, cy, r - 8, MIST)
        fg = INK
    elif st == 1:
        body = rrect(2 + shift, 2 + shift, w - 4, h - 4, r - 2, WHITE, INK, 3) + circle(cx, cy, r - 8, INK)
        fg = WHITE
    elif st == 2:
        body = rrect(1.5, 1.5, w - 3, h - 3, r - 1.5, WHITE, SKY, 3) + circle(cx, cy, r - 8, SKY)
        fg = INK
    else:
        body = rrect(1, 1, w - 2, h - 2, r - 1, PAPER, GREY, 2, "6 5") + circle(cx, cy, r - 8, LINE)
        fg = GREY
    return svg(w, h, body + icon(ic, fg, cx - 12.5, cy - 12.5, 25 / 32, 3.4), surface)


def band_square(ic, state, size=48, surface=INK):
    """Buttons on the ink title band: outlined in white."""
    st = state % 4
    shift = 1 if st == 1 else 0
    if st == 0:
        body = rrect(1, 1, size - 2, size - 2, 10, INK, WHITE, 2)
        fg = WHITE
    elif st == 1:
        body = rrect(1 + shift, 1 + shift, size - 3, size - 3, 10, WHITE, WHITE, 2)
        fg = INK
    elif st == 2:
        body = rrect(1.5, 1.5, size - 3, size - 3, 10, SKY, WHITE, 3)
        fg = INK
    else:
        body = rrect(1, 1, size - 2, size - 2, 10, INK, GREY, 2)
        fg = GREY
    off = (size - 32) / 2
    return svg(size, size, body + icon(ic, fg, off + shift, off + shift), surface)


STYLES = {"square": square, "card": card, "pill": pill, "band": band_square}


def write(path, content):
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def write_button(style, ic, outdir, name, surface=None, toggle=False):
    fn = STYLES[style]
    states = range(8) if toggle else range(4)
    for s in states:
        kw = {"surface": surface} if surface else {}
        write(os.path.join(outdir, f"{name}{s}.svg"), fn(ic, s, **kw))


# ---- the tool bar "Barre": cells that tile the whole bar (the bar paints nothing between its
# buttons), each a 48-pixel square on the white band under a 2-pixel mist line
BAR_H = 64
BAR_CELLS = [  # name, icon, cell left, cell width, square's left inside the cell, separator after
    ("precedent", "back", 0, 96, 32, False),
    ("accueil", "home", 96, 136, 16, True),
    ("dialogue", "dialogue", 232, 80, 16, False),
    ("pronon", "pronunciation", 312, 80, 16, False),
    ("exercices", "exercises", 392, 80, 16, False),
    ("livre", "book", 472, 80, 16, False),
    ("video", "video", 552, 80, 16, False),
    ("stats", "statistics", 632, 136, 16, True),
    ("options", "options", 768, 80, 16, False),
    ("aide", "help", 848, 80, 16, False),
    ("traduction", "translation", 928, 96, 16, False),
]


def bar_cell(ic, state, w, sx, separator, label=None):
    st = state % 4
    on = state >= 4
    size = 48
    y0 = 10
    shift = 1 if st == 1 else 0
    body = f'<rect width="{w}" height="2" fill="{MIST}"/>'
    if separator:
        body += f'<rect x="{w - 28}" y="16" width="2" height="36" fill="{MIST}"/>'
    x = sx + shift
    y = y0 + shift
    if st == 0:
        body += rrect(x + 1, y + 1, size - 2, size - 2, 10, SUN if on else WHITE, INK, 2)
        fg = INK
    elif st == 1:
        body += rrect(x + 1, y + 1, size - 3, size - 3, 10, INK, INK, 2)
        fg = WHITE
    elif st == 2:
        body += rrect(x + 1.5, y + 1.5, size - 3, size - 3, 10, SUN if on else MIST, SKY, 3)
        fg = INK
    else:
        body += rrect(x + 1, y + 1, size - 2, size - 2, 10, LINE, GREY, 2)
        fg = GREY
    if label:
        # The language's own mark in the lower right corner of the bubble icon.
        body += icon(ic, fg, x + 8, y + 6, 32 / 32, 2.6)
        body += text(x + 34, y + 41, label, 12, fg)
    else:
        body += icon(ic, fg, x + 8, y + 8)
    return svg(w, BAR_H, body, WHITE)


# The interface languages: the suffix of their translation button's pictures and its mark.
BAR_LANGUAGES = [("", "EN"), ("fr", "FR")]


def screen_barre(outdir):
    for name, ic, _x, w, sx, sep in BAR_CELLS:
        if name == "traduction":
            # The translation button lives in each interface language's sub-storage, with its "on"
            # look as the second image set and the language's mark on it.
            for suffix, mark in BAR_LANGUAGES:
                for s in range(8):
                    write(os.path.join(outdir, f"{name}{suffix}{s}.svg"), bar_cell(ic, s, w, sx, sep, mark))
        else:
            for s in range(4):
                write(os.path.join(outdir, f"{name}{s}.svg"), bar_cell(ic, s, w, sx, sep))


# ---- shared pieces of screen backgrounds
def logo(x, y, s=1.0):
    """The program's mark: a speech bubble on a sun disc, with sound bars."""
    return (f'<g transform="translate({x:g} {y:g}) scale({s:g})">'
            + circle(20, 20, 20, SUN)
            + f'<path d="M9 11 H31 A3 3 0 0 1 34 14 V25 A3 3 0 0 1 31 28 H19 L13 33 V28 H9 A3 3 0 0 1 6 25 V14 A3 3 0 0 1 9 11 Z" fill="{INK}"/>'
            + f'<path d="M13 19.5 V19.5 M17 16 V23 M21 14.5 V24.5 M25 17 V22 M29 19.5 V19.5" stroke="{SUN}" stroke-width="2.6" stroke-linecap="round"/>'
            + "</g>")


def title_band(w, h=72):
    return f'<rect width="{w}" height="{h}" fill="{INK}"/><rect y="{h}" width="{w}" height="4" fill="{SKY}"/>'


# ---- the home screen "Acc" (1024 x 768, no tool bar)
ACC_CARDS = [  # command, icon, caption text, left, top
    (3787, "dialogue", 5704, 72, 168),
    (3790, "pronunciation", 5705, 376, 168),
    (3791, "exercises", 5706, 680, 168),
    (3792, "video", 5708, 72, 392),
    (3789, "book", 5707, 376, 392),
    (3786, "courses", 5703, 680, 392),
]
ACC_PILLS = [
    (3794, "statistics", 5709, 72, 624),
    (3795, "options", 5710, 252, 624),
    (5010, "help", 5711, 432, 624),
    (3797, "tutorial", 5712, 612, 624),
    (5026, "credits", 5713, 792, 624),
]
ACC_QUIT = (57665, "quit", 5714, 952, 12)


def screen_acc(outdir):
    body = title_band(1024)
    body += logo(24, 16)
    body += text(76, 46, "Velisandro", 26, WHITE, "bold", "start")
    write(os.path.join(outdir, "fond.svg"), svg(1024, 768, body, PAPER))
    kinds = {}
    for cmd, ic, _t, _x, _y in ACC_CARDS:
        kinds[f"c{cmd}"] = ("card", ic, PAPER)
    for cmd, ic, _t, _x, _y in ACC_PILLS:
        kinds[f"p{cmd}"] = ("pill", ic, PAPER)
    kinds["quit"] = ("band", ACC_QUIT[1], INK)
    for name, (style, ic, surface) in kinds.items():
        write_button(style, ic, outdir, name, surface)


# ---- the course title control's skin "Titre": the language banners
BANNERS = {  # language code: the mark shown, its colour
    "ANG": "EN", "AME": "EN", "FRA": "FR", "ALL": "DE", "ESP": "ES", "ITA": "IT", "DUT": "NL",
    "POR": "PT", "BRA": "PT", "JPN": "JA", "CHI": "ZH", "RUS": "RU", "ARA": "AR", "HEB": "HE",
}


def banner(mark):
    body = rrect(1, 1, 62, 38, 10, INK, SUN, 2)
    body += text(32, 28, mark, 20, SUN)
    return svg(64, 40, body, INK)


def screen_titre(outdir):
    for code, mark in BANNERS.items():
        write(os.path.join(outdir, f"ban{code}.svg"), banner(mark))


# ---- the credits screen "CREDI" (1024 x 704 above the tool bar)
def screen_credi(outdir):
    body = title_band(1024)
    body += rrect(72, 104, 288, 568, 16, WHITE, MIST, 2)
    body += rrect(392, 104, 560, 568, 16, WHITE, MIST, 2)
    write(os.path.join(outdir, "fond.svg"), svg(1024, 704, body, PAPER))
    # The picture above the introduction text: the mark, large, on a mist disc.
    art = circle(112, 112, 112, MIST) + logo(32, 32, 4.0)
    write(os.path.join(outdir, "embleme.svg"), svg(224, 224, art, WHITE))


# ---- the context menus' icon strip (23 icons of 20 x 20; 0 is none) and its mask
MENU_ICONS = [None, "matching", "ordering", "gapfill", "letters", "dictation", "list", "missingword", "list",
              "pictureword", "pronunciation", "crossword", "exercises", "dialogue", "book", "pronunciation",
              "video", "waves", "statistics", "options", "help", "contexthelp", "video"]


def screen_menu(outdir):
    body = ""
    for i, ic in enumerate(MENU_ICONS):
        if ic:
            body += icon(ic, INK, i * 20 + 1, 1, 18 / 32, 3.2)
    # Transparent outside the strokes: the mask is made from the alpha.
    write(os.path.join(outdir, "iconsmenu.svg"), svg(20 * len(MENU_ICONS), 20, body))


SCREENS = {"acc": screen_acc, "barre": screen_barre, "titre": screen_titre, "credi": screen_credi,
           "menu": screen_menu}


def screens_main(screens, argv):
    """The commands of every picture script: "names SCREEN" prints the names of the pictures SCREEN
    writes, one a line; "SCREEN OUTDIR" writes them. None when argv is neither."""
    if len(argv) == 3 and argv[1] == "names" and argv[2] in screens:
        import tempfile
        with tempfile.TemporaryDirectory() as d:
            screens[argv[2]](d)
            print("\n".join(sorted(os.listdir(d))))
        return 0
    if len(argv) == 3 and argv[1] in screens:
        os.makedirs(argv[2], exist_ok=True)
        screens[argv[1]](argv[2])
        return 0
    return None


def main(argv):
    if len(argv) >= 2 and argv[1] == "icons":
        print("\n".join(sorted(ICONS)))
        return 0
    done = screens_main(SCREENS, argv)
    if done is not None:
        return done
    if len(argv) in (6, 7) and argv[1] == "button" and (argv[2] in STYLES or argv[2] == "toggle"):
        os.makedirs(argv[4], exist_ok=True)
        style = "square" if argv[2] == "toggle" else argv[2]
        write_button(style, argv[3], argv[4], argv[5], argv[6] if len(argv) == 7 else None, argv[2] == "toggle")
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
