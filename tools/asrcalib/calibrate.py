#!/usr/bin/env python3
"""Calibrates the recogniser's grading on espeak-ng speech.

  calibrate.py make DIR [SEED]       writes DIR/fit and DIR/held: takes and their manifests
  calibrate.py run DIR SET [K=V...] [--FLAG...]
                                     decodes a set with build-opt/bin/asrcalib on at most 3 cores
                                     (K=V: VLS_ASRCALIB_* overrides, --FLAG: asrcalib's switches),
                                     writes DIR/SET.out.tsv
  calibrate.py fit DIR [--keep-refusal]
                                     fits the score limits on the fit set (with --keep-refusal, under
                                     the engine's refusal limits), judges them on the held set (other
                                     voices and sentences) and prints the figures
  calibrate.py judge DIR [SET...]    the figures of decoded sets (DIR/SET.out.tsv) with the limits
                                     the engine keeps (PsTuning's defaults)
  calibrate.py room DIR [SEED [HELD]] the classroom material (DIR/rfit, DIR/rheld): the demo course's
                                     replies and words by every voice, in a quiet room and in pink
                                     noise, brown noise and a hum at 20, 15 and 10 dB; noise alone,
                                     quiet rooms, impostors
  calibrate.py roomimp DIR [SEED]    impostors in the classroom (DIR/rimpfit, DIR/rimpheld): other words
                                     and replies of the course against each grammar, in a quiet room
                                     and in each noise at each ratio
  calibrate.py silence DIR SET... [--rule="V V V V V V V"]
                                     the silence check alone on sets (asr::SpeechRule's values)
  calibrate.py silencefit DIR SET... the silence check's values that hear the most speech in the sets
                                     while every take of noise alone and of silence stays silent
  calibrate.py roomjudge DIR SET...  the figures of decoded classroom sets, by noise and ratio
  calibrate.py trainer DIR [SEED]    the pronunciation trainer's takes (DIR/tfit, DIR/theld: each
                                     against its one known sentence), decoded as the trainer grades
                                     them; fits the alignment's limits on tfit, judges them on theld

The fit and held sets share no voice, variant, accent and sentence. Python's standard library only.
"""
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import material  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
TOOL = os.environ.get("ASRCALIB", os.path.join(ROOT, "build-opt", "bin", "asrcalib"))
CORES = 3
MIN_WORD_FRAMES = 8


def engine_value(name):
    """A number PsTuning keeps (platform/asr/PsRecogniser.h), so that the figures grade as the engine does."""
    import re
    text = open(os.path.join(ROOT, "platform", "asr", "PsRecogniser.h")).read()
    return float(re.search(r"\b%s = ([0-9.e-]+);" % name, text).group(1))


MIN_COVERAGE = engine_value("minCoverage")  # share of the speech a reply's words must cover
MIN_COVERAGE_WORD = engine_value("oneWordMinCoverage")  # the same for a reply of one word
REFUSAL_MARGIN = 2.0  # between the refusal limit and the worst right reply (or the best impostor)


def write_sets(folder, sets):
    """Makes each set (name, its maker called with the set's folder) and writes its manifest."""
    for name, make in sets:
        lines = make(os.path.join(folder, name))
        with open(os.path.join(folder, name + ".tsv"), "w") as f:
            f.write("\n".join(lines) + "\n")
        print("%s: %d takes" % (name, len(lines)))


def cmd_make(folder, seed=20261215):
    write_sets(folder, [(name, lambda d, h=held: material.make(d, seed + (1 if h else 0), h))
                        for name, held in (("fit", False), ("held", True))])


def cmd_run(folder, name, overrides, flags=()):
    lines = open(os.path.join(folder, name + ".tsv")).read().splitlines()
    env = dict(os.environ)
    for kv in overrides:
        k, v = kv.split("=", 1)
        env["VLS_ASRCALIB_" + k.upper()] = v
    chunks = [lines[i::CORES] for i in range(CORES)]
    procs = []
    for i, chunk in enumerate(chunks):
        path = os.path.join(folder, "%s.part%d.tsv" % (name, i))
        with open(path, "w") as f:
            f.write("\n".join(chunk) + "\n")
        procs.append(subprocess.Popen([TOOL] + list(flags) + [path], stdout=subprocess.PIPE, text=True, env=env))
    rows = []
    header = None
    for p in procs:
        out, _ = p.communicate()
        got = out.splitlines()
        header = got[0]
        rows += got[1:]
    p.wait()
    with open(os.path.join(folder, name + ".out.tsv"), "w") as f:
        f.write(header + "\n" + "\n".join(rows) + "\n")
    print("%s: %d takes decoded" % (name, len(rows)))


def load(folder, name):
    swapped = {}
    for line in open(os.path.join(folder, name + ".tsv")).read().splitlines():
        f = line.split("\t")
        swapped[f[0]] = int(f[4])
        swapped[f[0] + "#alts"] = f[3]
    lines = open(os.path.join(folder, name + ".out.tsv")).read().splitlines()
    keys = lines[0].split("\t")
    rows = []
    for line in lines[1:]:
        r = dict(zip(keys, line.split("\t")))
        for k in ("expected", "got", "garbage", "speechless", "frames", "speech", "worst_token", "peak", "swap",
                  "score", "marked", "silent", "aligned", "loose"):
            if k in r:
                r[k] = int(r[k])
        for k in ("gap", "worst_gap", "ms", "coverage"):
            r[k] = float(r[k])
        r["words"] = [(int(a), int(b), float(c)) for a, b, c in
                      (w.split(":") for w in r["words"].split(",") if w)]
        r["swapped"] = swapped.get(r["file"], -1)
        r["nalts"] = len(swapped.get(r["file"] + "#alts", "").split("|"))
        r["single"] = len(swapped.get(r["file"] + "#alts", "").split()) <= 2
        rows.append(r)
    return rows


def score_of(gap, limits):
    s = 7
    for limit in limits:
        if gap <= limit:
            return s
        s -= 1
    return 0


def quantile(values, q):
    v = sorted(values)
    if not v:
        return 0.0
    i = min(len(v) - 1, max(0, int(q * (len(v) - 1) + 0.5)))
    return v[i]


def worst(r):
    graded = [w for w in r["words"] if w[1] >= MIN_WORD_FRAMES]
    return max(graded, key=lambda w: w[2]) if graded else None


def grade(r, rl, wl, mark_below):
    """The engine's answer for one row: (reply, score, marked token)."""
    if r.get("swap") or r.get("loose"):
        # Heard with one word said wrong, or by the dearer loop alone (second searches, their
        # scores capped): the engine's own score and mark.
        return (r["got"] if r["score"] > 0 else 0), r["score"], r["marked"]
    least = MIN_COVERAGE_WORD if len(r["words"]) == 1 else MIN_COVERAGE
    if r.get("silent") or r["garbage"] or r["got"] == 0 or r["coverage"] < least:
        return 0, 0, -1
    s = score_of(r["gap"], rl[1] if len(r["words"]) == 1 else rl[0])
    w = worst(r)
    marked = -1
    if w and len(r["words"]) > 1:
        s = min(s, score_of(w[2], wl))
        if w[2] - r["gap"] > mark_below:
            marked = w[0]
    return (r["got"] if s > 0 else 0), s, marked


def fit(rows, keep_refusal=False):
    """The score limits fitted on `rows`; with `keep_refusal`, under the engine's refusal limits."""
    right = [r for r in rows if r["class"] == "right" and not r["garbage"] and not r.get("swap") and
             r["got"] == r["expected"] and r["coverage"] >= MIN_COVERAGE]
    gaps = [r["gap"] for r in right if len(r["words"]) > 1]
    single = [r["gap"] for r in right if len(r["words"]) == 1]
    wgaps = [worst(r)[2] for r in right if worst(r) and len(r["words"]) > 1]
    # Refusal limit: the gap beyond which a reply scores 0, above nearly every right reply.
    # Scores 7 to 1 share the right replies by their gap: three in four score 5 or more, as a right
    # reply should; beyond the last limit, where few right replies lie, a reply scores 0 and is
    # refused. A word caps the score only where few words of right replies lie.
    shares = (0.25, 0.45, 0.75, 0.85, 0.92, 0.96)

    # The refusal limit of sentences lies just above the worst right reply, unless an impostor that
    # the garbage loop and the coverage rule let through lies there: then just below that impostor.
    # A single word covers its own frames, so the coverage rule guards one-word grammars less: their
    # limit lies halfway between the right replies at 95 % and 98.5 %, where few are left.
    impostors = [r for r in rows if r["class"] in ("other", "outside", "foreign") and not r["garbage"] and
                 not r.get("swap") and r["got"] != 0 and r["coverage"] >= MIN_COVERAGE]

    def refusal(v, one_word):
        if one_word:
            return (quantile(v, 0.95) + quantile(v, 0.985)) / 2
        top = max(v) + REFUSAL_MARGIN
        through = [r["gap"] for r in impostors if len(r["words"]) > 1]
        if through:
            top = min(top, min(through) - REFUSAL_MARGIN)
        return top

    def limits(v, top):
        # Rising and under the refusal limit: a limit that meets the one before it goes halfway
        # from that one to the refusal limit, so that no score is left without a band.
        out = []
        for q in shares:
            x = min(quantile(v, q), top)
            if out and x <= out[-1]:
                x = (out[-1] + top) / 2
            out.append(x)
        return out + [top]

    tops = (refusal(gaps, False), refusal(single, True))
    if keep_refusal:
        tops = tuple(lim[6] for lim in engine_limits()[0])
    rl = (limits(gaps, tops[0]), limits(single, tops[1]))
    wl = [quantile(wgaps, q) for q in (0.7, 0.8, 0.88, 0.93, 0.96, 0.98, 0.995)]
    # Marking: the worst word stands out of its reply by more than it does in 9 of 10 right replies.
    margin = quantile([worst(r)[2] - r["gap"] for r in right if worst(r) and len(r["words"]) > 1], 0.9)
    return rl, wl, margin


def judge(rows, rl, wl, mark_below, out):
    def p(fmt, *a):
        out.append(fmt % a)

    classes = ["right", "right15", "swap", "other", "outside", "foreign", "silence", "noise"]
    p("| class | grammar | takes | accepted | median score | marked right | listen again |")
    p("|---|---|---|---|---|---|---|")
    for cls in classes:
        for single in (False, True):
            rs = [r for r in rows if r["class"] == cls and r["single"] == single]
            if not rs:
                continue
            g = [grade(r, rl, wl, mark_below) for r in rs]
            acc = sum(1 for (rep, s, _), r in zip(g, rs) if rep != 0 and s >= 1 and
                      (cls not in ("right", "right15", "swap") or rep == r["expected"]))
            again = sum(1 for r in rs if r.get("silent") or r["speechless"])
            med = statistics.median([s for _, s, _ in g])
            marked = sum(1 for (_, _, m), r in zip(g, rs) if m == r["swapped"] and m >= 0)
            p("| %s | %s | %d | %d (%.0f %%) | %.1f | %s | %d |", cls, "single words" if single else "sentences",
              len(rs), acc, 100.0 * acc / len(rs), med, ("%d" % marked) if cls == "swap" else "", again)
    ms = [r["ms"] for r in rows]
    p("")
    p("Decoding time per take: median %.0f ms (both searches).", statistics.median(ms))


def cmd_fit(folder, keep_refusal=False):
    fitrows = load(folder, "fit")
    rl, wl, mark_below = fit(fitrows, keep_refusal)
    out = ["Reply limits: " + ", ".join("%.1f" % x for x in rl[0]),
           "One-word reply limits: " + ", ".join("%.1f" % x for x in rl[1]),
           "Word limits: " + ", ".join("%.1f" % x for x in wl), "Mark margin: %.1f" % mark_below, "",
           "## Fit set", ""]
    judge(fitrows, rl, wl, mark_below, out)
    out += ["", "## Held-out set (other voices, variants, accents and sentences)", ""]
    judge(load(folder, "held"), rl, wl, mark_below, out)
    print("\n".join(out))


def engine_limits():
    """The limits the engine keeps, read from PsTuning's defaults."""
    import re
    text = open(os.path.join(ROOT, "platform", "asr", "PsRecogniser.h")).read()

    def values(name):
        m = re.search(r"double %s\[7\] = \{([^}]*)\}" % name, text)
        return [float(x) for x in m.group(1).split(",")]

    margin = float(re.search(r"double markMargin = ([0-9.]+)", text).group(1))
    return (values("replyLimits"), values("oneWordLimits")), values("wordLimits"), margin


def cmd_judge(folder, names):
    rl, wl, mark_below = engine_limits()
    out = []
    for name in names:
        out += ["## %s, the engine's limits" % name, ""]
        judge(load(folder, name), rl, wl, mark_below, out)
        out.append("")
    print("\n".join(out))


def align_limits():
    """The alignment's limits, least coverage and most score, and the word limits the engine keeps."""
    import re
    text = open(os.path.join(ROOT, "platform", "asr", "PsRecogniser.h")).read()
    lim = [float(x) for x in re.search(r"double alignLimits\[7\] = \{([^}]*)\}", text).group(1).split(",")]
    most = int(re.search(r"int alignMaxScore = ([0-9]+)", text).group(1))
    least = float(re.search(r"double alignMinCoverage = ([0-9.]+)", text).group(1))
    return lim, least, most, engine_limits()[1]


GENUINE = ("right", "right15", "mumbled")
NOT_IT = ("other", "outside", "foreign")


def trainer_grade(r, lim, most, wl, least):
    """The trainer's score of one row with the alignment's limits `lim` and least coverage `least`."""
    if r.get("silent") or r["speechless"]:
        return 0
    if not r.get("aligned"):
        return r["score"]
    s = min(score_of(r["gap"], lim), most)
    if r["coverage"] < least:
        s = 0
    w = worst(r)
    if s > 0 and w and len(r["words"]) > 1:
        s = min(s, max(1, score_of(w[2], wl)))
    return s


def trainer_fit(rows, most, wl):
    """The least coverage and refusal limit of aligned takes that grade the most genuine attempts
    of the fit set while every impostor that the reply search refused stays refused, REFUSAL_MARGIN
    beyond the limit (the highest coverage and lowest limit among equals); the limits below share
    the genuine attempts graded in thirds."""
    aligned = [r for r in rows if r.get("aligned") and not r.get("silent")]
    best = None
    for least in (0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9):
        for top in sorted(r["gap"] for r in aligned if r["coverage"] >= least):
            lim = [top] * 7
            # The nearest impostor stays REFUSAL_MARGIN beyond the limit.
            wide = [top + REFUSAL_MARGIN] * 7
            if any(trainer_grade(r, wide, most, wl, least) for r in aligned if r["class"] in NOT_IT):
                break
            n = sum(1 for r in aligned if r["class"] in GENUINE and trainer_grade(r, lim, most, wl, least))
            if best is None or n > best[0] or (n == best[0] and least > best[1]):
                best = (n, least, top)
    n, least, top = best or (0, 1.0, -5.0)
    below = [r["gap"] for r in aligned if r["class"] in GENUINE and r["coverage"] >= least and r["gap"] <= top]
    third, two = quantile(below, 1 / 3.0), quantile(below, 2 / 3.0)
    return [min(third, x) for x in (-5, -2, 1, 3)] + [third, two, top], least, n


def trainer_judge(rows, lim, least, most, wl, out):
    out.append("| class | takes | graded | median score | graded by alignment | listen again |")
    out.append("|---|---|---|---|---|---|")
    for cls in GENUINE + NOT_IT + ("silence", "noise"):
        rs = [r for r in rows if r["class"] == cls]
        if not rs:
            continue
        g = [trainer_grade(r, lim, most, wl, least) for r in rs]
        graded = sum(1 for s in g if s >= 1)
        by_align = sum(1 for s, r in zip(g, rs) if s >= 1 and r.get("aligned"))
        again = sum(1 for r in rs if r.get("silent") or r["speechless"])
        out.append("| %s | %d | %d (%.0f %%) | %.1f | %d | %d |" % (cls, len(rs), graded, 100.0 * graded / len(rs),
                                                                   statistics.median(g), by_align, again))


def cmd_trainer(folder, seed=20261216):
    for name, held in (("tfit", False), ("theld", True)):
        if not os.path.exists(os.path.join(folder, name + ".tsv")):
            lines = material.make_trainer(os.path.join(folder, name), seed + (1 if held else 0), held)
            with open(os.path.join(folder, name + ".tsv"), "w") as f:
                f.write("\n".join(lines) + "\n")
        if not os.path.exists(os.path.join(folder, name + ".out.tsv")):
            cmd_run(folder, name, [], ["--trainer"])
    lim, least, most, wl = align_limits()
    fitrows, heldrows = load(folder, "tfit"), load(folder, "theld")
    fitted, fleast, n = trainer_fit(fitrows, most, wl)
    out = ["Fitted: least coverage %.2f, alignment limits %s (%d genuine attempts of the fit set graded aligned)" % (
        fleast, ", ".join("%.1f" % x for x in fitted), n),
        "The engine's: least coverage %.2f, alignment limits %s" % (least, ", ".join("%.1f" % x for x in lim)), ""]
    for title, rows in (("tfit", fitrows), ("theld", heldrows)):
        for which, l, c in (("the engine's limits", lim, least), ("the fitted limits", fitted, fleast)):
            out += ["## %s, %s" % (title, which), ""]
            trainer_judge(rows, l, c, most, wl, out)
            out.append("")
    print("\n".join(out))


def cmd_room(folder, seed=20261220, held_seed=None):
    # rhard, for the silence check's margin: the fit part at 5 and 0 dB, and noise that swells and
    # ebbs or is switched on during the take.
    held_seed = seed + 1 if held_seed is None else held_seed
    write_sets(folder, [("rfit", lambda d: material.make_room(d, seed, False)),
                        ("rheld", lambda d: material.make_room(d, held_seed, True)),
                        ("rhard", lambda d: material.make_room(d, seed + 2, False, hard=True))])


def cmd_roomimp(folder, seed=20261222):
    # Impostors in the classroom: other words and replies of the course against each grammar, in a
    # quiet room and in each noise at each ratio (two a grammar and condition).
    write_sets(folder, [("rimpfit", lambda d: material.make_room(d, seed, False, impostors=2)),
                        ("rimpheld", lambda d: material.make_room(d, seed + 1, True, impostors=2))])


def silence_rows(folder, names, rule=None, rules=()):
    """The silence check on sets, in one process a set (at most CORES at once); with `rules`, each
    row's "rules" holds the take's verdict by each of them (1 silent)."""
    env = dict(os.environ)
    if rule:
        env["VLS_ASRCALIB_SPEECHRULE"] = rule
    if rules:
        env["VLS_ASRCALIB_SPEECHRULES"] = ";".join(rules)
    rows = []
    for start in range(0, len(names), CORES):
        batch = names[start:start + CORES]
        procs = [subprocess.Popen([TOOL, "--silence", os.path.join(folder, n + ".tsv")], stdout=subprocess.PIPE,
                                  text=True, env=env) for n in batch]
        for name, p in zip(batch, procs):
            out = p.communicate()[0].splitlines()
            keys = out[0].split("\t")
            kinds = {}
            for line in open(os.path.join(folder, name + ".tsv")).read().splitlines():
                f = line.split("\t")
                kinds[f[0]] = f[6] if len(f) > 6 else ""
            for line in out[1:]:
                r = dict(zip(keys, line.split("\t")))
                r["set"] = name
                r["kind"] = kinds.get(r["file"], "")
                for k in ("speech_frames", "silent", "frames", "room"):
                    r[k] = int(r[k])
                for k in ("movement", "raise", "us"):
                    r[k] = float(r[k])
                rows.append(r)
    return rows


QUIET = ("noise", "silence")


def silence_table(rows, out):
    out.append("| set | class | noise | takes | judged silent |")
    out.append("|---|---|---|---|---|")
    keys = sorted({(r["set"], r["class"], r["kind"]) for r in rows})
    for key in keys:
        rs = [r for r in rows if (r["set"], r["class"], r["kind"]) == key]
        n = sum(r["silent"] for r in rs)
        out.append("| %s | %s | %s | %d | %d (%.0f %%) |" % (key[0], key[1], key[2] or "none", len(rs), n,
                                                            100.0 * n / len(rs)))
    us = sorted(r["us"] for r in rows)
    out.append("")
    out.append("Check per take: median %.0f us, longest %.0f us." % (us[len(us) // 2], us[-1]))


def cmd_silence(folder, names, rule=None):
    out = []
    silence_table(silence_rows(folder, names, rule), out)
    print("\n".join(out))


def cmd_silencefit(folder, names):
    """Tries the rule's values on the sets: every take of noise alone and of silence must stay
    silent with the values next to the chosen ones too (a margin); of those, the values that hear
    the most takes of speech, the earlier in the grid's order on a tie."""
    import itertools
    grid = {"floorShare": (0.1, 0.05, 0.2), "above": (9, 6, 7.5, 10.5, 12, 13.5), "bands": (3, 2, 4, 5),
            "least": (150, 100, 50), "frames": (5, 4, 8, 12), "movement": (1.5, 0.5, 1.0, 2.0, 3.0),
            "trustRoom": (6,)}
    order = ["floorShare", "above", "bands", "least", "frames", "movement", "trustRoom"]
    combos = list(itertools.product(*(grid[n] for n in order)))
    rules = [" ".join(str(v) for v in c) for c in combos]
    rows = silence_rows(folder, names, rules=rules)
    quiet = [r for r in rows if r["class"] in QUIET]
    speech = [r for r in rows if r["class"] not in QUIET]
    tally = {}
    for i, c in enumerate(combos):
        tally[c] = (sum(r["rules"][i] == "0" for r in quiet), sum(r["rules"][i] == "0" for r in speech))

    def near(values):
        for i, n in enumerate(order):
            opts = sorted(grid[n])
            j = opts.index(values[i])
            for k in (j - 1, j + 1):
                if 0 <= k < len(opts):
                    v = list(values)
                    v[i] = opts[k]
                    yield n, opts[k], tuple(v)

    best = None
    for c in combos:
        q, sp = tally[c]
        if q or any(tally[v][0] for _, _, v in near(c)):
            continue
        if best is None or sp > tally[best][1]:
            best = c
    if best is None:
        print("no values keep every noise silent with a margin")
        return
    print("chosen: %s: speech heard in %d of %d takes, noise or silence in 0 of %d" % (
        " ".join("%s=%s" % x for x in zip(order, best)), tally[best][1], len(speech), len(quiet)))
    for n, v, c in near(best):
        print("  %s=%s: noise or silence heard %d, speech heard %d" % (n, v, tally[c][0], tally[c][1]))
    unmarg = max(combos, key=lambda c: (tally[c][0] == 0, tally[c][1]))
    print("best without the margin: %s: speech %d" % (" ".join("%s=%s" % x for x in zip(order, unmarg)),
                                                      tally[unmarg][1]))


def single_words(alts):
    return all(len(a.split()) == 1 for a in alts.split("|"))


def cmd_roomjudge(folder, names):
    rl, wl, mark_below = engine_limits()
    out = []
    for name in names:
        rows = load(folder, name)
        kinds = {}
        for line in open(os.path.join(folder, name + ".tsv")).read().splitlines():
            f = line.split("\t")
            kinds[f[0]] = (f[6] if len(f) > 6 else "", single_words(f[3]))
        out += ["## %s" % name, "", "| class | grammar | noise | takes | heard | listen again | judged silent | median |",
                "|---|---|---|---|---|---|---|---|"]
        for r in rows:
            r["kind"], r["words1"] = kinds[r["file"]]
        classes = ["right", "right20", "right15", "right10", "other", "noise", "silence"]
        for cls in classes:
            for single in (False, True):
                for kind in ("", "pinknoise", "brownnoise", "hum", "*"):
                    rs = [r for r in rows if r["class"] == cls and r["words1"] == single and
                          (kind == "*" or r["kind"] == kind)]
                    if not rs or (kind == "*" and len({r["kind"] for r in rs}) < 2):
                        continue
                    g = [grade(r, rl, wl, mark_below) for r in rs]
                    heard = sum(1 for (rep, sc, _), r in zip(g, rs) if rep != 0 and sc >= 1 and
                                (not cls.startswith("right") or rep == r["expected"]))
                    again = sum(1 for r in rs if r.get("silent") or r["speechless"])
                    silent = sum(1 for r in rs if r.get("silent"))
                    med = statistics.median([sc for _, sc, _ in g])
                    out.append("| %s | %s | %s | %d | %d (%.0f %%) | %d | %d | %.1f |" % (
                        cls, "single words" if single else "sentences", "all" if kind == "*" else kind or "none",
                        len(rs), heard, 100.0 * heard / len(rs), again, silent, med))
        out.append("")
    print("\n".join(out))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    cmd, folder = sys.argv[1], sys.argv[2]
    if cmd == "make":
        cmd_make(folder, *(int(a) for a in sys.argv[3:4]))
    elif cmd == "run":
        cmd_run(folder, sys.argv[3], [a for a in sys.argv[4:] if not a.startswith("--")],
                [a for a in sys.argv[4:] if a.startswith("--")])
    elif cmd == "room":
        cmd_room(folder, *(int(a) for a in sys.argv[3:5]))
    elif cmd == "roomimp":
        cmd_roomimp(folder, *(int(a) for a in sys.argv[3:4]))
    elif cmd == "silence":
        cmd_silence(folder, [a for a in sys.argv[3:] if not a.startswith("--rule=")],
                    next((a[7:] for a in sys.argv[3:] if a.startswith("--rule=")), None))
    elif cmd == "silencefit":
        cmd_silencefit(folder, sys.argv[3:])
    elif cmd == "roomjudge":
        cmd_roomjudge(folder, sys.argv[3:])
    elif cmd == "trainer":
        cmd_trainer(folder, *(int(a) for a in sys.argv[3:4]))
    elif cmd == "fit":
        cmd_fit(folder, "--keep-refusal" in sys.argv[3:])
    elif cmd == "judge":
        cmd_judge(folder, sys.argv[3:] or ["fit"])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
