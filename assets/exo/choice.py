"""The pictures of the word-choice pages of the skin "Exo": the candidate's button (free and
chosen, in the four looks), the row marker of a spoken answer and the prompt to name the picture."""

INK, SKY, MIST, PAPER, WHITE = "#1b4965", "#5fa8d3", "#cae9ff", "#f1f7fb", "#ffffff"
SUN, GREY = "#ffd166", "#9aa5b1"
FONT = "DejaVu Sans, Liberation Sans, sans-serif"

# Fill, ring and dot of the four button looks.
LOOKS = {"n": (WHITE, INK), "p": (MIST, INK), "h": (MIST, SKY), "d": (PAPER, GREY)}


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def pick(look, chosen):
    fill, ring = LOOKS[look]
    dot = f'  <circle cx="16" cy="16" r="7" fill="{ring}"/>\n' if chosen else ""
    return svg(32, 32, f'  <circle cx="16" cy="16" r="13" fill="{fill}" stroke="{ring}" stroke-width="3"/>\n{dot}')


def marker():
    # A small speech bubble: this row is answered by voice.
    return svg(32, 32,
               f'  <path d="M4 6 H28 V22 H14 L8 28 V22 H4 Z" fill="{SKY}" stroke="{INK}" stroke-width="2" '
               f'stroke-linejoin="round"/>\n')


def prompt():
    # A large bubble asking for the picture's name.
    return svg(240, 140,
               f'  <path d="M8 8 H232 V104 H70 L40 132 V104 H8 Z" fill="{SUN}" stroke="{INK}" stroke-width="4" '
               f'stroke-linejoin="round"/>\n'
               f'  <text x="120" y="76" text-anchor="middle" font-family="{FONT}" font-size="56" '
               f'font-weight="bold" fill="{INK}">?</text>\n')


def pictures():
    out = {"marker": marker(), "prompt": prompt()}
    for look in LOOKS:
        out[f"pick{look}"] = pick(look, False)
        out[f"picked{look}"] = pick(look, True)
    return out
