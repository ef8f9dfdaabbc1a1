#!/usr/bin/env python3
"""The pictures of the help screens in the program's look (assets/look/look.py).

    draw.py aide OUTDIR      the help screen "Aide"
    draw.py aidetx OUTDIR    the help viewer "AideTx"
    draw.py names SCREEN     the names of the pictures SCREEN writes, one a line
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "look"))
import look  # noqa: E402

# Two icons of the help: a magnifier (find a word) and a page of numbered lines (contents).
look.ICONS["search"] = {"d": "M13.5 4.5 A9 9 0 1 1 13.49 4.5 Z M20 20 L27.5 27.5"}
look.ICONS["contents"] = {"d": "M12 8 H27 M12 16 H27 M12 24 H27",
                          "dot": "M4.5 6 H8 V10 H4.5 Z M4.5 14 H8 V18 H4.5 Z M4.5 22 H8 V26 H4.5 Z"}

# The help screen's buttons: command, icon, left, top (pills of 272 x 56 on the paper, as on the
# home screen: a pill's white fill must differ from the surface its corners leave out).
AIDE = [
    (5000, "help", 88, 128), (5001, "contexthelp", 376, 128), (5005, "waves", 664, 128),
    (5004, "dialogue", 88, 224), (5007, "pronunciation", 376, 224), (5006, "exercises", 664, 224),
    (5002, "video", 88, 320), (5003, "letters", 376, 320), (5029, "book", 664, 320),
    (5008, "statistics", 88, 416), (5009, "options", 376, 416), (5025, "tutorial", 664, 416),
    (5028, "contents", 88, 512), (5027, "search", 376, 512), (5010, "help", 664, 512),
]
# The viewer's buttons (pills of 224 x 56 on the paper, left of the topic's panel).
AIDETX = [(5028, "contents", 88, 128), (5027, "search", 88, 200), (5033, "back", 88, 272), (5010, "help", 88, 600)]


def pills(outdir, buttons, width):
    for cmd, ic, _x, _y in buttons:
        for s in range(4):
            look.write(os.path.join(outdir, f"b{cmd}{s}.svg"), look.pill(ic, s, w=width, surface=look.PAPER))


def screen_aide(outdir):
    body = look.title_band(1024)
    # A faint rule between the groups of rows: topics, reference, the help itself.
    for y in (304, 496):
        body += f'<rect x="88" y="{y}" width="848" height="2" fill="{look.LINE}"/>'
    look.write(os.path.join(outdir, "fond.svg"), look.svg(1024, 704, body, look.PAPER))
    pills(outdir, AIDE, 272)


def screen_aidetx(outdir):
    body = look.title_band(1024)
    body += look.rrect(328, 104, 624, 568, 16, look.WHITE, look.MIST, 2)
    # A rule under the topic's heading.
    body += f'<rect x="360" y="180" width="560" height="2" fill="{look.MIST}"/>'
    look.write(os.path.join(outdir, "fond.svg"), look.svg(1024, 704, body, look.PAPER))
    pills(outdir, AIDETX, 224)


SCREENS = {"aide": screen_aide, "aidetx": screen_aidetx}


def main(argv):
    done = look.screens_main(SCREENS, argv)
    if done is not None:
        return done
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
