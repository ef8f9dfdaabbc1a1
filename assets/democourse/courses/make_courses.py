#!/usr/bin/env python3
"""Writes the readable sources of the small demo courses of one set into a folder: for each course
FOLDER.txt (a course description for mkcourse), FOLDER.svg (its picture on the course choice) and
FOLDER-001.svg, FOLDER-002.svg (the pictures of its two questions), and prints the folder names,
one a line.

    make_courses.py SET OUTDIR      SET is "demo" or "many" (courses.tsv says what each holds)

The "many" set also gets numbered courses (lessons 3 to 9 in English, 2 to 8 in French, 2 to 6 in
German), so that it holds more than 18 courses in three languages.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
COLOURS = {"ANG": "#1b4965", "FRA": "#2a9d8f", "ALL": "#d1495b", "ESP": "#e09f3e", "ITA": "#5fa8d3"}
MARKS = {"ANG": "EN", "FRA": "FR", "ALL": "DE", "ESP": "ES", "ITA": "IT"}
THANKS = {"ANG": "Thank you.", "FRA": "Merci.", "ALL": "Danke.", "ESP": "Gracias.", "ITA": "Grazie."}
LESSONS = {  # language: first and last numbered lesson, its title and question, its reply
    "ANG": (3, 9, "Lesson %d", "Shall we begin lesson %d?", "Yes, let us begin."),
    "FRA": (2, 8, "Leçon %d", "On commence la leçon %d ?", "Oui, commençons."),
    "ALL": (2, 6, "Lektion %d", "Beginnen wir Lektion %d?", "Ja, gerne."),
}


def description(folder, level, number, short, long_, question, reply):
    return (f"# Written by make_courses.py from courses.tsv.\nversion 10\nlanguage {folder[:3]}\n"
            f"level {level}\nnumber {number}\nshort-title {short}\nlong-title {long_}\n"
            f"dates 1767225600 1767225600\nreserved-flags 0xF400\n\n"
            f"question {question}\n  answer 2\n    locution {reply}\n"
            f"question {THANKS.get(folder[:3], THANKS['ANG'])}\n")


def picture(folder, number):
    lang = folder[:3]
    c = COLOURS.get(lang, "#1b4965")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="192" height="144" viewBox="0 0 192 144">'
            f'<rect width="192" height="144" fill="#cae9ff"/><rect y="112" width="192" height="32" fill="{c}"/>'
            f'<circle cx="70" cy="62" r="40" fill="{c}"/>'
            f'<text x="70" y="74" font-family="DejaVu Sans, sans-serif" font-size="32" font-weight="bold" '
            f'fill="#ffffff" text-anchor="middle">{MARKS.get(lang, lang[:2])}</text>'
            f'<rect x="124" y="36" width="48" height="52" rx="10" fill="#ffffff" stroke="{c}" stroke-width="4"/>'
            f'<text x="148" y="74" font-family="DejaVu Sans, sans-serif" font-size="28" font-weight="bold" '
            f'fill="{c}" text-anchor="middle">{number}</text></svg>\n')


def question_picture(folder, q):
    """The picture of question q: the course's mark on a counter (1), the same with a smile (2)."""
    c = COLOURS.get(folder[:3], "#1b4965")
    mark = MARKS.get(folder[:3], folder[:2])
    face = ('<path d="M226 230 Q256 262 286 230" fill="none" stroke="#ffffff" stroke-width="10" '
            'stroke-linecap="round"/>' if q == 2 else "")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="384" viewBox="0 0 512 384">'
            '<rect width="512" height="384" fill="#f1f7fb"/><rect y="290" width="512" height="94" fill="#cae9ff"/>'
            f'<circle cx="256" cy="180" r="110" fill="{c}"/>'
            f'<text x="256" y="{200 if q == 1 else 176}" font-family="DejaVu Sans, sans-serif" font-size="64" '
            f'font-weight="bold" fill="#ffffff" text-anchor="middle">{mark}</text>{face}'
            f'<rect x="40" y="40" width="64" height="64" rx="12" fill="#ffffff" stroke="{c}" stroke-width="6"/>'
            f'<text x="72" y="86" font-family="DejaVu Sans, sans-serif" font-size="40" font-weight="bold" '
            f'fill="{c}" text-anchor="middle">{q}</text></svg>\n')


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    wanted, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    courses = []
    with open(os.path.join(HERE, "courses.tsv"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.rstrip("\n").split("\t")
            if cells[0] == wanted:
                courses.append(cells[1:])
    if wanted == "many":
        for lang, (first, last, title, question, reply) in LESSONS.items():
            for n in range(first, last + 1):
                courses.append([f"{lang}1{n:04d}", "1", str(n), title % n, title % n, question % n, reply])
    for folder, level, number, short, long_, question, reply in courses:
        with open(os.path.join(out, folder + ".txt"), "w", encoding="utf-8") as f:
            f.write(description(folder, level, number, short, long_, question, reply))
        with open(os.path.join(out, folder + ".svg"), "w", encoding="utf-8") as f:
            f.write(picture(folder, int(number)))
        for q in (1, 2):
            with open(os.path.join(out, f"{folder}-{q:03d}.svg"), "w", encoding="utf-8") as f:
                f.write(question_picture(folder, q))
        print(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
