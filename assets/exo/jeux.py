"""Pictures of the letter-guessing page of the skin "Exo": the hangman's eight stages (a gallows
drawn line by line, one more piece per wrong letter) and the counter of tries left (seven dots,
the used ones hollow). Drawn at 1024 x 768 scale in the look's colours; no pure black."""

INK, SKY, MIST, WHITE, WRONG, GREY = "#1b4965", "#5fa8d3", "#cae9ff", "#ffffff", "#c0392b", "#9aa5b1"

W, H = 276, 300

# The pieces in the order the wrong letters add them: base, post, beam, rope, head, body, arms and legs.
PIECES = [
    '<path d="M30 280 H200" />',
    '<path d="M70 280 V30" />',
    '<path d="M70 30 H190 M70 80 L120 30" />',
    '<path d="M190 30 V70" />',
    '<circle cx="190" cy="95" r="25" fill="none"/>',
    '<path d="M190 120 V200" />',
    '<path d="M190 140 L155 175 M190 140 L225 175" />',
    '<path d="M190 200 L160 250 M190 200 L220 250" />',
]


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def stage(misses):
    colour = WRONG if misses >= 7 else INK
    body = f'  <rect width="{W}" height="{H}" fill="{WHITE}"/>\n'
    # The base stands from the start; each wrong letter adds the next piece. The pieces still to
    # come show faintly, so the learner sees how many tries are left.
    for i, p in enumerate(PIECES):
        ink = colour if i <= misses else MIST
        body += f'  <g stroke="{ink}" stroke-width="8" stroke-linecap="round" fill="none">{p}</g>\n'
    return svg(W, H, body)


def counter(left):
    body = f'  <rect width="{W}" height="40" fill="{WHITE}"/>\n'
    for i in range(7):
        cx = 24 + i * 38
        if i < left:
            body += f'  <circle cx="{cx}" cy="20" r="13" fill="{SKY}" stroke="{INK}" stroke-width="3"/>\n'
        else:
            body += f'  <circle cx="{cx}" cy="20" r="13" fill="{WHITE}" stroke="{GREY}" stroke-width="3"/>\n'
    return svg(W, 40, body)


def pictures():
    p = {}
    for m in range(8):
        p[f"pendu{m}"] = stage(m)
    for left in range(8):
        p[f"essais{left}"] = counter(left)
    return p
