#!/usr/bin/env python3
"""The demo course's dialogue media, read from the course description.

  media.py list DESCRIPTION            the files it makes, one a line (relative to the course folder)
  media.py sounds DESCRIPTION COURSE [LANGUAGE]
                                       speaks every question, locution and message with espeak-ng
                                       (in the voices of the course's language code, English by
                                       default): QUESTION/<q>.WAV, LOCU/<q><r><k>.WAV, REPONSE/<q><r>.WAV
  media.py pictures COURSE             draws the pictures of the ten questions
                                       as IMAGE/<q>_512.png and IMAGE/<q>_320.png with rsvg-convert

The computer speaks with one voice, the learner's model sentences with another.
"""
import os
import subprocess
import sys

INK, SKY, MIST, PAPER, WHITE = "#1b4965", "#5fa8d3", "#cae9ff", "#f1f7fb", "#ffffff"
SUN, RIGHT, WRONG, TEXT = "#ffd166", "#2a9d8f", "#d1495b", "#14213d"

COMPUTER_VOICE = ["-v", "en", "-s", "150"]
LEARNER_VOICE = ["-v", "en+f3", "-s", "145"]
VOICES = {"ANG": "en", "FRA": "fr", "ALL": "de", "ESP": "es", "ITA": "it"}


def voices(language):
    """The computer's and the learner's voices for a course language code."""
    v = VOICES.get(language, "en")
    return ["-v", v, "-s", "150"], ["-v", v + "+f3", "-s", "145"]


def read(description):
    """(question text, [(answer, [(locution text, message text or None)])]) per question."""
    questions = []
    with open(description, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            rest = rest.strip()
            if word == "question":
                questions.append((rest, []))
            elif word == "answer":
                questions[-1][1].append([])
            elif word == "locution":
                questions[-1][1][-1].append([rest, None])
            elif word == "message":
                questions[-1][1][-1][-1][1] = rest
    return questions


def sounds(questions, language="ANG"):
    """(file, voice, text) of every sound."""
    COMPUTER_VOICE, LEARNER_VOICE = voices(language)
    out = []
    for q, (text, answers) in enumerate(questions, 1):
        out.append((f"QUESTION/{q:03d}.WAV", COMPUTER_VOICE, text))
        for r, locutions in enumerate(answers, 1):
            for k, (loc, message) in enumerate(locutions, 1):
                out.append((f"LOCU/{q:03d}{r}{k}.WAV", LEARNER_VOICE, loc))
                if message:
                    out.append((f"REPONSE/{q:03d}{r}.WAV", COMPUTER_VOICE, message))
    return out


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="384" viewBox="0 0 512 384">\n'
            f'  <rect width="512" height="384" fill="{PAPER}"/>\n{body}</svg>\n')


def cafe():
    # The counter of the café with a cup and the menu board.
    return svg(f'  <rect x="0" y="250" width="512" height="134" fill="{INK}"/>\n'
               f'  <rect x="40" y="40" width="200" height="150" rx="10" fill="{RIGHT}"/>\n'
               f'  <rect x="60" y="70" width="120" height="10" rx="5" fill="{WHITE}"/>\n'
               f'  <rect x="60" y="100" width="150" height="10" rx="5" fill="{WHITE}"/>\n'
               f'  <rect x="60" y="130" width="90" height="10" rx="5" fill="{WHITE}"/>\n'
               f'  <path d="M300 170 H420 L405 250 H315 Z" fill="{WHITE}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <path d="M420 190 Q460 200 415 230" fill="none" stroke="{INK}" stroke-width="6"/>\n'
               f'  <path d="M335 150 Q345 120 335 95 M365 150 Q375 120 365 95" fill="none" stroke="{SKY}" '
               f'stroke-width="6" stroke-linecap="round"/>\n')


def cake():
    # A slice of apple cake on a plate.
    return svg(f'  <ellipse cx="256" cy="270" rx="190" ry="50" fill="{WHITE}" stroke="{MIST}" stroke-width="6"/>\n'
               f'  <path d="M130 250 L380 250 L380 190 L130 140 Z" fill="{SUN}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <path d="M130 140 L380 190" stroke="{WRONG}" stroke-width="14"/>\n'
               f'  <circle cx="220" cy="215" r="10" fill="{RIGHT}"/><circle cx="300" cy="225" r="10" fill="{RIGHT}"/>\n')


def card():
    # A bank card and a few coins.
    return svg(f'  <rect x="80" y="90" width="260" height="165" rx="18" fill="{SKY}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <rect x="80" y="125" width="260" height="30" fill="{INK}"/>\n'
               f'  <rect x="110" y="190" width="60" height="40" rx="6" fill="{SUN}"/>\n'
               f'  <circle cx="400" cy="270" r="45" fill="{SUN}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <circle cx="340" cy="305" r="35" fill="{SUN}" stroke="{INK}" stroke-width="6"/>\n')


def door():
    # The café's door with its awning, left open for the way out.
    return svg(f'  <rect x="0" y="300" width="512" height="84" fill="{MIST}"/>\n'
               f'  <path d="M136 70 H376 L396 120 H116 Z" fill="{WRONG}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <rect x="176" y="120" width="160" height="200" fill="{INK}"/>\n'
               f'  <path d="M176 120 L256 140 V340 L176 320 Z" fill="{RIGHT}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <circle cx="240" cy="240" r="9" fill="{SUN}"/>\n')


def street_map():
    # A map of the streets with the way to the station marked.
    return svg(f'  <rect x="40" y="30" width="432" height="324" rx="12" fill="{MIST}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <rect x="90" y="70" width="130" height="90" fill="{WHITE}"/><rect x="260" y="70" width="160" height="90" fill="{WHITE}"/>\n'
               f'  <rect x="90" y="210" width="130" height="100" fill="{WHITE}"/><rect x="260" y="210" width="160" height="100" fill="{WHITE}"/>\n'
               f'  <path d="M150 185 H240 V120" fill="none" stroke="{WRONG}" stroke-width="10" stroke-dasharray="16 10"/>\n'
               f'  <circle cx="240" cy="110" r="18" fill="{WRONG}" stroke="{INK}" stroke-width="4"/>\n')


def bridge():
    # The river and its bridge, a church tower behind.
    return svg(f'  <rect x="0" y="250" width="512" height="134" fill="{SKY}"/>\n'
               f'  <rect x="390" y="80" width="56" height="150" fill="{MIST}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <path d="M390 80 L418 30 L446 80 Z" fill="{INK}"/>\n'
               f'  <path d="M0 220 H512 V310 H450 Q390 230 330 310 H290 Q256 250 222 310 H182 Q122 230 62 310 H0 Z" '
               f'fill="{INK}"/>\n')


def bus():
    # The number twelve bus.
    return svg(f'  <rect x="60" y="110" width="392" height="170" rx="24" fill="{SUN}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <rect x="90" y="140" width="70" height="60" rx="6" fill="{WHITE}"/><rect x="180" y="140" width="70" height="60" rx="6" fill="{WHITE}"/>\n'
               f'  <rect x="270" y="140" width="70" height="60" rx="6" fill="{WHITE}"/><rect x="360" y="140" width="60" height="110" rx="6" fill="{MIST}"/>\n'
               f'  <circle cx="140" cy="285" r="30" fill="{INK}"/><circle cx="372" cy="285" r="30" fill="{INK}"/>\n'
               f'  <text x="120" y="250" font-family="sans-serif" font-weight="bold" font-size="40" fill="{INK}">12</text>\n')


def station():
    # The station building with its clock.
    return svg(f'  <rect x="0" y="310" width="512" height="74" fill="{MIST}"/>\n'
               f'  <path d="M70 140 L256 60 L442 140 Z" fill="{INK}"/>\n'
               f'  <rect x="90" y="140" width="332" height="170" fill="{SKY}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <rect x="216" y="210" width="80" height="100" fill="{INK}"/>\n'
               f'  <circle cx="256" cy="115" r="28" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
               f'  <path d="M256 115 V97 M256 115 H270" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>\n')


def bus_stop():
    # The bus stop's sign across the street.
    return svg(f'  <rect x="0" y="320" width="512" height="64" fill="{MIST}"/>\n'
               f'  <rect x="246" y="150" width="20" height="175" fill="{INK}"/>\n'
               f'  <rect x="166" y="50" width="180" height="120" rx="16" fill="{WRONG}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <text x="256" y="128" text-anchor="middle" font-family="sans-serif" font-weight="bold" font-size="54" '
               f'fill="{WHITE}">BUS</text>\n')


def train():
    # The train waiting at the platform.
    return svg(f'  <rect x="0" y="300" width="512" height="84" fill="{INK}"/>\n'
               f'  <path d="M30 120 H420 Q490 120 490 200 V290 H30 Z" fill="{RIGHT}" stroke="{INK}" stroke-width="6"/>\n'
               f'  <rect x="60" y="150" width="80" height="60" rx="6" fill="{WHITE}"/><rect x="170" y="150" width="80" height="60" rx="6" fill="{WHITE}"/>\n'
               f'  <rect x="280" y="150" width="80" height="60" rx="6" fill="{WHITE}"/>\n'
               f'  <circle cx="460" cy="260" r="12" fill="{SUN}"/>\n')


PICTURES = {1: cafe, 2: cake, 3: card, 4: door, 5: street_map, 6: bridge, 7: bus, 8: station, 9: bus_stop,
            10: train}


def pictures_list():
    return [f"IMAGE/{q:03d}_{w}.png" for q in PICTURES for w in (512, 320)]


def main(argv):
    if len(argv) == 3 and argv[1] == "list":
        for name, _, _ in sounds(read(argv[2])):
            print(name)
        for name in pictures_list():
            print(name)
        return 0
    if len(argv) in (4, 5) and argv[1] == "sounds":
        for name, voice, text in sounds(read(argv[2]), argv[4] if len(argv) == 5 else "ANG"):
            path = os.path.join(argv[3], name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            subprocess.run(["espeak-ng", *voice, "-w", path, text], check=True)
        return 0
    if len(argv) == 3 and argv[1] == "pictures":
        for q, draw in PICTURES.items():
            folder = os.path.join(argv[2], "IMAGE")
            os.makedirs(folder, exist_ok=True)
            source = os.path.join(folder, f"{q:03d}.svg")
            with open(source, "w", encoding="utf-8") as f:
                f.write(draw())
            for w, h in ((512, 384), (320, 240)):
                subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o",
                                os.path.join(folder, f"{q:03d}_{w}.png"), source], check=True)
            os.remove(source)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
