"""The calibration material of the recogniser: sentences, grammars and the voices that say them.

Everything is drawn from a seeded generator, and sox runs with -R (its dither and noise are
seeded from the clock without it), so the same seed gives the same takes. Speakers are
espeak-ng voices with variants, speeds, pitches, gains and noise; English is also read by other
languages' voices; the held-out set adds flite's voices, which the fit set never hears. Takes are
also changed by sox (tempo, pitch, a telephone band, a room's reverberation) and some are mixed
with room noise (pink, brown, a mains hum) at 15 dB signal-to-noise; takes of room noise alone,
at several levels, must ask to listen again. Each take is one manifest line for asrcalib:
FILE<TAB>CLASS<TAB>EXPECTED<TAB>ALTERNATIVES joined by '|'<TAB>SWAPPED TOKEN (-1: none).
"""
import array
import math
import os
import random
import subprocess
import wave

# Questions of a course: each a set of replies a learner may give. Two families, so that fitting
# and judging never share a sentence.
FIT_GRAMMARS = [
    ["I would like to visit the museum.", "Let's go to the beach.", "Nowhere, I am too tired.",
     "Can we see a film at the cinema?", "The park, please!"],
    ["I take the bus every morning.", "My sister drives me to work.", "I usually walk to the office."],
    ["A cup of tea, please.", "Just a glass of water."],
    ["Yes, I have two brothers.", "No, I am an only child.", "I have one sister and one brother."],
    ["It was raining all day.", "The sun was shining."],
    ["I am looking for the station.", "Where is the nearest bank?", "Could you show me the way to the hotel?",
     "Is there a chemist near here?"],
    ["Good morning."],
    ["I would like a room for two nights.", "Do you have a single room?", "How much is breakfast?"],
]
HELD_GRAMMARS = [
    ["I need a ticket to London.", "What time does the train leave?", "Is this seat free?",
     "I missed my connection."],
    ["We are having chicken tonight.", "I will cook some pasta.", "Let's order a pizza."],
    ["Thank you very much."],
    ["She works in a hospital.", "He is a teacher at the school.", "They run a small shop."],
    ["My flight was delayed.", "I lost my suitcase."],
    ["Could I have the bill, please?", "The soup is cold.", "Another bottle of wine, please."],
]
# Grammars of single words, as the pronunciation trainer asks for them.
FIT_WORDS = ["kitchen", "window", "yellow", "garden", "table", "morning", "bottle", "holiday", "doctor",
             "river"]
HELD_WORDS = ["orange", "mountain", "letter", "picture", "weather", "money", "village", "winter"]
# Sentences that belong to no grammar.
FIT_OUTSIDE = [
    "The weather is cold and the train was late again.", "My computer stopped working this morning.",
    "Please close the door when you leave.", "We played football until it got dark.",
    "The children are sleeping upstairs.", "He bought a new car last week.", "Turn left at the traffic lights.",
    "I cannot find my keys anywhere.", "The meeting has been moved to Friday.", "She sings in a choir.",
]
HELD_OUTSIDE = [
    "The library closes at six on Sundays.", "Our neighbours have a very noisy dog.",
    "I forgot to buy milk on the way home.", "The price of petrol went up again.",
    "They are painting the kitchen blue.", "Nobody answered the telephone.", "Dinner will be ready in ten minutes.",
    "The garden needs a lot of water in summer.",
]
# Other words that a single-word grammar must refuse.
OTHER_WORDS = ["pencil", "chair", "sugar", "elephant", "blanket", "carrot", "silver", "engine"]
# Speech in other languages: (voice, text).
FOREIGN = [
    ("fr", "Je voudrais un café avec du lait, s'il vous plaît."), ("fr", "Nous allons au marché demain matin."),
    ("fr", "Il fait très beau aujourd'hui."), ("fr", "Où est la gare, s'il vous plaît?"),
    ("fr", "Mon frère habite à Lyon depuis trois ans."), ("fr", "Bonjour, comment allez-vous?"),
    ("de", "Ich möchte ein Zimmer für zwei Nächte."), ("de", "Das Wetter ist heute schön."),
    ("es", "Me gustaría visitar el museo."), ("es", "¿Dónde está la estación de tren?"),
    ("it", "Vorrei un bicchiere di vino rosso."), ("nl", "Ik woon al tien jaar in Amsterdam."),
]
FOREIGN_WORDS = [("fr", "fenêtre"), ("fr", "maison"), ("fr", "voiture"), ("de", "Fenster"), ("es", "ventana"),
                 ("fr", "bonjour")]
# Words put in place of one word of a reply.
SWAP_WORDS = ["yesterday", "elephant", "purple", "mountain", "kitchen", "seven", "garden", "blanket", "monkey",
              "orange"]

# English voices and their variants; some voices of other languages that read English.
FIT_VOICES = ["en-us", "en-gb", "en-gb-scotland", "en-029"]
HELD_VOICES = ["en-gb-x-rp", "en-us-nyc", "en-gb-x-gbclan"]
VARIANTS_FIT = ["", "+m1", "+m3", "+f1", "+f3", "+m5", "+klatt"]
VARIANTS_HELD = ["", "+m2", "+f2", "+f4", "+m4"]
ACCENT_FIT = ["de", "nl", "pl"]
ACCENT_HELD = ["fr", "es", "it"]
# Another synthesiser's voices, heard only in the held-out set.
FLITE_HELD = ["flite:slt", "flite:rms", "flite:awb", "flite:kal16"]
# What sox may do to a take after the voice: none, tempo, pitch, a telephone band, reverberation.
EFFECTS = [[], [], ["tempo", "0.85"], ["tempo", "1.2"], ["pitch", "-250"], ["pitch", "300"],
           ["sinc", "300-3400"], ["reverb", "45", "50", "60"], ["sinc", "300-3400", "reverb", "30"]]
ROOM_NOISES = ["pinknoise", "brownnoise", "hum"]


def read_wave(path):
    with wave.open(path, "rb") as w:
        a = array.array("h", w.readframes(w.getnframes()))
    return a


def write_wave(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(16000)
        w.writeframes(samples.tobytes())


def rms(a):
    return math.sqrt(sum(float(v) * v for v in a) / max(1, len(a)))


def room_noise(path, kind, seconds, level):
    """Room noise of `kind` at an RMS `level` (0..1 of full scale)."""
    dur = "%.2f" % seconds
    if kind == "hum":
        synth = ["synth", dur, "sine", "50", "sine", "150", "remix", "1,2"]
        cmd = ["sox", "-R", "-n", "-r", "16000", "-c", "2", "-b", "16", path + ".st.wav"] + synth
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.replace(path + ".st.wav", path)
    else:
        subprocess.run(["sox", "-R", "-n", "-r", "16000", "-c", "1", "-b", "16", path, "synth", dur, kind], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    a = read_wave(path)
    k = level * 32767 / max(1.0, rms(a))
    write_wave(path, array.array("h", (max(-32768, min(32767, int(v * k))) for v in a)))


def words_of(text):
    return text.split()


class Maker:
    def __init__(self, folder, seed):
        self.effects = False
        self.folder = folder
        self.rng = random.Random(seed)
        self.count = 0
        os.makedirs(folder, exist_ok=True)

    def speaker(self, voices, variants):
        voice = self.rng.choice(voices) + self.rng.choice(variants)
        return voice, self.rng.randint(125, 210), self.rng.randint(25, 75)

    def english(self, held, accented):
        """A speaker of English: this share of other languages' voices, else an English voice (or in
        the held-out set, sometimes one of flite's)."""
        if self.rng.random() < accented:
            return self.rng.choice(ACCENT_HELD if held else ACCENT_FIT), self.rng.randint(130, 180), \
                self.rng.randint(35, 65)
        if held and self.rng.random() < 0.3:
            return self.rng.choice(FLITE_HELD), self.rng.randint(140, 200), 50
        return self.speaker(HELD_VOICES if held else FIT_VOICES, VARIANTS_HELD if held else VARIANTS_FIT)

    def say(self, text, voice, speed, pitch, gain=None, noise=None, snr=None, amplitude=None, effect=None):
        """One take at 16 kHz: espeak-ng (at `amplitude`, 0..200, when given) or flite, then sox for
        an effect (drawn, or `effect`), the gain, a lead-in and noise (white, pink or brown at
        `noise`, or room noise at `snr` dB under the speech)."""
        self.count += 1
        out = os.path.join(self.folder, "t%05d.wav" % self.count)
        raw = out + ".raw.wav"
        if voice.startswith("flite:"):
            stretch = "%.2f" % (175.0 / speed)
            subprocess.run(["flite", "-voice", voice[6:], "--setf", "duration_stretch=" + stretch, "-t", text, "-o",
                            raw], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            loud = ["-a", str(amplitude)] if amplitude is not None else []
            subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch)] + loud + ["-w", raw, text],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        gain = gain if gain is not None else self.rng.choice([0.25, 0.5, 0.8, 1.0, 1.3])
        noise = noise if noise is not None else self.rng.choice([0, 0, 0.003, 0.01, 0.02])
        if snr is not None:
            noise = 0
        if effect is None:
            effect = self.rng.choice(EFFECTS) if self.effects else []
        lead = "%.2f" % self.rng.uniform(0.1, 0.5)
        cmd = ["sox", "-R", raw, "-r", "16000", "-c", "1", "-b", "16", out] + effect + ["vol", str(gain), "pad", lead, lead]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if snr is not None:
            speech = read_wave(out)
            loud = [v for v in speech if abs(v) > 300] or list(speech)
            level = rms(loud) / 32767 / (10 ** (snr / 20.0))
            noisefile = out + ".noise.wav"
            room_noise(noisefile, self.rng.choice(ROOM_NOISES), len(speech) / 16000.0, level)
            n = read_wave(noisefile)
            write_wave(out, array.array("h", (max(-32768, min(32767, a + b)) for a, b in zip(speech, n))))
            os.remove(noisefile)
        if noise > 0:
            mixed = out + ".mix.wav"
            dur = subprocess.run(["soxi", "-D", out], check=True, capture_output=True, text=True).stdout.strip()
            noisefile = out + ".noise.wav"
            subprocess.run(["sox", "-R", "-n", "-r", "16000", "-c", "1", "-b", "16", noisefile, "synth", dur,
                            self.rng.choice(["whitenoise", "pinknoise", "brownnoise"]), "vol", str(noise)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["sox", "-R", "-m", out, noisefile, mixed], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            os.replace(mixed, out)
            os.remove(noisefile)
        os.remove(raw)
        return out

    def room(self, kind, level):
        """Room noise alone, nobody speaking, for one to three seconds."""
        self.count += 1
        out = os.path.join(self.folder, "t%05d.wav" % self.count)
        room_noise(out, kind, self.rng.uniform(1.0, 3.0), level)
        return out

    def quiet(self, level):
        """Silence or low noise of one to two seconds."""
        self.count += 1
        out = os.path.join(self.folder, "t%05d.wav" % self.count)
        dur = "%.1f" % self.rng.uniform(1.0, 2.0)
        cmd = ["sox", "-R", "-n", "-r", "16000", "-c", "1", "-b", "16", out, "synth", dur, "whitenoise", "vol", str(level)]
        if level == 0:
            cmd = ["sox", "-R", "-n", "-r", "16000", "-c", "1", "-b", "16", out, "trim", "0", dur]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return out


def make(folder, seed, held, takes_per_reply=2, quick=False):
    """Writes the takes and returns the manifest lines."""
    m = Maker(folder, seed)
    m.effects = True
    grammars = HELD_GRAMMARS if held else FIT_GRAMMARS
    others = FIT_GRAMMARS if held else HELD_GRAMMARS  # replies of the course outside this question
    singles = HELD_WORDS if held else FIT_WORDS
    outside = HELD_OUTSIDE if held else FIT_OUTSIDE
    rng = m.rng
    lines = []

    def line(path, cls, expected, alts, swapped=-1):
        lines.append("%s\t%s\t%d\t%s\t%d" % (path, cls, expected, "|".join(alts), swapped))

    def english():
        return m.english(held, 0.2)

    reps = 1 if quick else takes_per_reply
    for alts in grammars:
        for i, reply in enumerate(alts):
            for _ in range(reps):
                line(m.say(reply, *english()), "right", i + 1, alts)
            # With room noise 15 dB under the speech.
            line(m.say(reply, *english(), snr=15), "right15", i + 1, alts)
            # One word of the reply swapped for another.
            w = words_of(reply)
            if len(w) >= 3:
                k = rng.randrange(len(w))
                swapped = list(w)
                swapped[k] = rng.choice(SWAP_WORDS)
                line(m.say(" ".join(swapped), *english()), "swap", i + 1, alts, k)
        for _ in range(1 if quick else 2):
            line(m.say(rng.choice(outside), *english()), "outside", 0, alts)
            line(m.say(rng.choice(rng.choice(others)), *english()), "other", 0, alts)
            voice, text = rng.choice(FOREIGN)
            line(m.say(text, voice, rng.randint(130, 190), rng.randint(30, 70)), "foreign", 0, alts)
    # Grammars of one or two short replies and of single words.
    for word in singles:
        alts = [word]
        for _ in range(reps):
            line(m.say(word, *english()), "right", 1, alts)
        line(m.say(word, *english(), snr=15), "right15", 1, alts)
        line(m.say(rng.choice(OTHER_WORDS), *english()), "other", 0, alts)
        voice, text = rng.choice(FOREIGN_WORDS)
        line(m.say(text, voice, rng.randint(130, 190), rng.randint(30, 70)), "foreign", 0, alts)
        line(m.say(rng.choice(outside), *english()), "outside", 0, alts)
    for _ in range(2 if quick else 4):
        line(m.quiet(0), "silence", 0, rng.choice(grammars))
        line(m.quiet(rng.choice([0.001, 0.002, 0.004])), "silence", 0, rng.choice(grammars))
    # Room noise with nobody speaking, from a quiet room to a loud one.
    for kind in ROOM_NOISES:
        for level in (0.003, 0.01, 0.03, 0.08):
            line(m.room(kind, level), "noise", 0, rng.choice(grammars))
    return lines


def make_trainer(folder, seed, held):
    """Takes of the pronunciation trainer, each against its one known sentence (three words or
    more): good attempts, mumbled ones (quiet and fast, or with the gain cut and the highs gone,
    over a faint noise floor), attempts under room noise, and speech that is not the sentence (another
    sentence of the course, other English, another language), silence and room noise alone."""
    m = Maker(folder, seed)
    m.effects = True
    rng = m.rng
    grammars = HELD_GRAMMARS if held else FIT_GRAMMARS
    others = [t for g in grammars for t in g]
    outside = HELD_OUTSIDE if held else FIT_OUTSIDE
    voices = HELD_VOICES if held else FIT_VOICES
    variants = VARIANTS_HELD if held else VARIANTS_FIT
    accents = ACCENT_HELD if held else ACCENT_FIT
    lines = []

    def line(path, cls, expected, text):
        lines.append("%s\t%s\t%d\t%s\t-1" % (path, cls, expected, text))

    def english():
        return m.english(held, 0.25)

    floor = [0.001, 0.002, 0.003]
    sentences = [t for t in others if len(words_of(t)) >= 3]
    for text in sentences:
        line(m.say(text, *english()), "right", 1, text)
        line(m.say(text, *english(), snr=15), "right15", 1, text)
        # Mumbled: quiet and fast, slurred by the speed; then a take with its gain cut and low-passed.
        voice = rng.choice(accents) if rng.random() < 0.3 else m.speaker(voices, variants)[0]
        line(m.say(text, voice, rng.randint(230, 300), rng.randint(25, 60), gain=1.0, noise=rng.choice(floor),
                   amplitude=rng.randint(8, 25), effect=[]), "mumbled", 1, text)
        voice, speed, pitch = english()
        cut = ["lowpass", str(rng.choice([800, 1000, 1200, 1500]))]
        line(m.say(text, voice, speed + 40, pitch, gain=rng.choice([0.03, 0.06, 0.1]), noise=rng.choice(floor),
                   effect=cut), "mumbled", 1, text)
        # Not the sentence.
        line(m.say(rng.choice([t for t in sentences if t != text]), *english()), "other", 0, text)
        line(m.say(rng.choice(outside), *english()), "outside", 0, text)
        voice, said = rng.choice(FOREIGN)
        line(m.say(said, voice, rng.randint(130, 190), rng.randint(30, 70)), "foreign", 0, text)
    for _ in range(3):
        line(m.quiet(rng.choice([0, 0.002])), "silence", 0, rng.choice(sentences))
    for kind in ROOM_NOISES:
        for level in (0.003, 0.03):
            line(m.room(kind, level), "noise", 0, rng.choice(sentences))
    return lines


# ---- The classroom: the demo course's replies said by every voice the machine has, in steady room
# noise at several signal-to-noise ratios, the noise running before, during and after the speech;
# the same noises alone; quiet rooms.

DEMO = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "assets",
                    "democourse")


def demo_grammars():
    """The demo course's dialogue as the engine listens to it: for each question, the first
    locution of every reply (step 1), then each later locution of a reply alone (steps 2 on).
    Returns (question number, [alternatives]) in order."""
    out = []
    questions = []
    for line in open(os.path.join(DEMO, "course.txt"), encoding="utf-8"):
        w = line.strip()
        if w.startswith("question "):
            questions.append([])
        elif w.startswith("answer "):
            questions[-1].append([])
        elif w.startswith("locution "):
            questions[-1][-1].append(w[len("locution "):])
    for q, replies in enumerate(questions, 1):
        out.append((q, [r[0] for r in replies]))
        for r in replies:
            for later in r[1:]:
                out.append((q, [later]))
    return out


def demo_words():
    """The demo course's single words as the engine listens to them: the trainer's words (each
    alone) and the exercise pages' words (each alternative of a recognised exercise, and each word
    of the other exercises alone). Returns lists of alternatives."""
    import glob
    import re
    alone, groups = [], []
    for path in sorted(glob.glob(os.path.join(DEMO, "pron", "*.enf")) + glob.glob(os.path.join(DEMO, "exercises",
                                                                                                  "*.enf"))):
        blocks = re.split(r"^\{\d+\}\s*$", open(path, encoding="utf-8").read(), flags=re.M)
        for b in blocks:
            reco = re.search(r"^RECO=1", b, re.M) is not None
            words = [m.group(2).replace("_", "").strip() for m in re.finditer(r"^(WORD|PART|DEST|SRC)\d+=(.*)$", b, re.M)]
            words = [x for x in words if re.fullmatch(r"[A-Za-z]+", x)]
            if reco and len(words) > 1:
                groups.append(words)
            else:
                alone += [[x] for x in words]
    seen, single = set(), []
    for a in alone:
        if a[0].lower() not in seen:
            seen.add(a[0].lower())
            single.append(a)
    return groups, single


# espeak-ng's English voices; its variants that speak as a person does (the rest: whispers, robots,
# a croak and a test voice); other languages' voices reading English; flite's voices (not awb_time,
# which says only the time of day).
ROOM_VOICES = (["en-us", "en-gb", "en-gb-scotland", "en-029"],
               ["en-gb-x-rp", "en-us-nyc", "en-gb-x-gbclan", "en-gb-x-gbcwmd"])
NOT_A_PERSON = {"whisper", "whisperf", "robosoft", "robosoft2", "robosoft3", "robosoft4", "robosoft5", "robosoft6",
                "robosoft7", "robosoft8", "UniRobot", "anikaRobot", "Demonic", "croak", "fast", "announcer",
                "Mr serious"}
ROOM_ACCENTS = (["de", "nl", "pl", "sv"], ["fr", "es", "it", "pt"])
ROOM_FLITE = (["flite:kal", "flite:awb"], ["flite:slt", "flite:rms", "flite:kal16"])
ROOM_SNRS = (20, 15, 10)
# The speech's level: its active frames' RMS, dB under full scale.
ROOM_SPEECH_DB = (-18, -24, -30)


def espeak_variants():
    folder = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True).stdout
    path = folder[folder.find("Data at: ") + 9:].strip() if "Data at: " in folder else ""
    names = sorted(os.listdir(os.path.join(path, "voices", "!v"))) if path else []
    names = [n for n in names if n not in NOT_A_PERSON]
    return names[0::2], names[1::2]


def frames_rms(a, size=320):
    return [math.sqrt(sum(float(v) * v for v in a[i:i + size]) / size) for i in range(0, len(a) - size + 1, size)]


def active_rms(a):
    """The speech's level: the RMS of its frames within 25 dB of the loudest."""
    f = frames_rms(a)
    if not f:
        return rms(a)
    top = max(f)
    loud = [x for x in f if x > top / 17.8]
    return math.sqrt(sum(x * x for x in loud) / len(loud))


def room_level(a, frames=5):
    """The room's level as the program reads it before a take (GetNoiseLevel: the quietest of
    `frames` 20 ms frames, each its loudest value after a first difference)."""
    best = None
    for f in range(min(frames, len(a) // 320)):
        peak = max(abs(a[k] - int(a[k - 1] * 15 / 16)) for k in range(max(1, f * 320), (f + 1) * 320))
        best = peak if best is None else min(best, peak)
    return max(1, min(32767, best or 0))


class Room:
    """Noise of one kind, cut from a long stretch at a drawn offset (sox -R gives every stretch of one
    length the same noise), at an RMS level."""

    def __init__(self, folder, rng, hum_hz):
        self.folder, self.rng, self.hum_hz = folder, rng, hum_hz

    def noise(self, kind, seconds, level):
        path = os.path.join(self.folder, "noise.tmp.wav")
        offset = self.rng.uniform(0, 20)
        dur = "%.3f" % (offset + seconds)
        if kind == "hum":
            # Mains hum: its fundamental and five harmonics, at a drawn phase (the offset).
            amps = [1.0, 0.5, 0.7, 0.25, 0.3, 0.12]
            synth = ["synth", dur] + sum((["sine", str(self.hum_hz * (i + 1))] for i in range(len(amps))), [])
            mix = ",".join("%dv%.2f" % (i + 1, a) for i, a in enumerate(amps))
            subprocess.run(["sox", "-R", "-n", "-r", "16000", "-c", str(len(amps)), "-b", "16", path + ".6.wav"] + synth,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            cmd = ["sox", "-R", path + ".6.wav", "-c", "1", path, "remix", mix]
        else:
            cmd = ["sox", "-R", "-n", "-r", "16000", "-c", "1", "-b", "16", path, "synth", dur, kind]
        subprocess.run(cmd + ["trim", "%.3f" % offset, "%.3f" % seconds], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        a = read_wave(path)
        os.remove(path)
        if os.path.exists(path + ".6.wav"):
            os.remove(path + ".6.wav")
        k = level * 32767 / max(1.0, rms(a))
        return array.array("h", (max(-32768, min(32767, int(v * k))) for v in a))


def make_room(folder, seed, held, hard=False, impostors=0):
    """The classroom material of one part (fit or held-out): each reply and word of its half of the
    demo course said in a quiet room and in each noise at each ratio, noise alone at the levels of
    those takes and beyond, and quiet rooms. Manifest lines as make's, with the noise kind and the
    room's level (as the program measures it before the take) after them. With `hard`, for fitting
    the silence check with a margin: the same replies at 5 and 0 dB, and noise alone whose level
    swells and ebbs by 3 dB every few seconds, as traffic or a fan does."""
    m = Maker(folder, seed)
    rng = m.rng
    part = 1 if held else 0
    room = Room(folder, rng, 60 if held else 50)
    voices = ROOM_VOICES[part]
    variants = [""] + ["+" + v for v in espeak_variants()[part]]
    accents, flites = ROOM_ACCENTS[part], ROOM_FLITE[part]
    # Every voice in turn, so that each is heard.
    speakers = [v + x for v in voices for x in variants] + accents + flites
    rng.shuffle(speakers)
    turn = [0]

    def speaker():
        v = speakers[turn[0] % len(speakers)]
        turn[0] += 1
        if v.startswith("flite:"):
            return v, rng.randint(140, 200), 50
        return v, rng.randint(130, 190), rng.randint(30, 70)

    # Odd questions held out, even ones fitted on.
    grammars = [alts for q, alts in demo_grammars() if q % 2 == (1 if held else 0)]
    groups, single = demo_words()
    groups = groups[part::2]
    single = single[part::2]
    lines = []

    def line(path, cls, expected, alts, kind="", level=0):
        lines.append("%s\t%s\t%d\t%s\t-1\t%d\t%s" % (path, cls, expected, "|".join(alts), level, kind))

    def take(text, cls, expected, alts, kind=None, snr=None):
        voice, speed, pitch = speaker()
        path = m.say(text, voice, speed, pitch, gain=1.0, noise=0, effect=[])
        speech = read_wave(path)
        # The speech at a drawn level, with the room's noise before (0.3 to 1 s), under and after it
        # (0.5 to 1 s, as a microphone take ends after a second of quiet).
        target = 32767 * 10 ** (rng.choice(ROOM_SPEECH_DB) / 20.0)
        g = target / max(1.0, active_rms(speech))
        before, after = int(16000 * rng.uniform(0.3, 1.0)), int(16000 * rng.uniform(0.5, 1.0))
        body = array.array("h", [0] * before) + array.array("h", (max(-32768, min(32767, int(v * g))) for v in speech)) \
            + array.array("h", [0] * after)
        level = 0
        if kind:
            n = room.noise(kind, len(body) / 16000.0 + 0.2, target / 32767 / 10 ** (snr / 20.0))
            level = room_level(n)
            n = n[3200:3200 + len(body)]
            body = array.array("h", (max(-32768, min(32767, a + b)) for a, b in zip(body, n)))
        write_wave(path, body)
        line(path, cls, expected, alts, kind or "", level)

    def conditions(text, expected, alts):
        if hard:
            for snr in (5, 0):
                for kind in ROOM_NOISES:
                    take(text, "right%d" % snr, expected, alts, kind, snr)
            return
        take(text, "right", expected, alts)
        for snr in ROOM_SNRS:
            for kind in ROOM_NOISES:
                take(text, "right%d" % snr, expected, alts, kind, snr)

    if not impostors:
        for alts in grammars:
            for i, text in enumerate(alts):
                conditions(text, i + 1, alts)
        for alts in groups:
            for i, word in enumerate(alts):
                conditions(word, i + 1, alts)
        for alts in single:
            conditions(alts[0], 1, alts)
    if hard:
        for kind in ROOM_NOISES:
            for level in sorted({10 ** ((s - r) / 20.0) for s in ROOM_SPEECH_DB for r in (5, 0)} | {0.003, 0.03, 0.1}):
                m.count += 1
                out = os.path.join(folder, "t%05d.wav" % m.count)
                n = room.noise(kind, rng.uniform(2.0, 5.0) + 0.2, level)
                rate, phase = rng.uniform(0.2, 0.5), rng.uniform(0, 2 * math.pi)
                n = array.array("h", (max(-32768, min(32767, int(v * (1 + 0.41 * math.sin(
                    2 * math.pi * rate * i / 16000.0 + phase))))) for i, v in enumerate(n)))
                write_wave(out, n[3200:])
                line(out, "noise", 0, rng.choice(grammars + groups + single), kind + "-swell", room_level(n))
            # A fan switched on during the take: the noise 10 to 20 dB louder from a drawn moment.
            for level in (0.001, 0.003, 0.01):
                m.count += 1
                out = os.path.join(folder, "t%05d.wav" % m.count)
                n = room.noise(kind, rng.uniform(2.0, 5.0) + 0.2, level)
                at, k = rng.randrange(len(n) // 4, 3 * len(n) // 4), 10 ** (rng.uniform(10, 20) / 20.0)
                n = array.array("h", (max(-32768, min(32767, int(v * (k if i >= at else 1)))) for i, v in enumerate(n)))
                write_wave(out, n[3200:])
                line(out, "noise", 0, rng.choice(grammars + groups + single), kind + "-onset", room_level(n))
        return lines
    # Impostors: another reply of the course (of the other part), or another word.
    other_texts = [t for q, alts in demo_grammars() if q % 2 != (1 if held else 0) for t in alts]
    other_words = [a[0] for a in demo_words()[1][1 - part::2]] + OTHER_WORDS

    def others(alts):
        pool = other_words if len(" ".join(alts).split()) <= len(alts) else other_texts
        return [t for t in pool if t not in alts]

    if impostors:
        # Many: for each grammar, in a quiet room and in each noise at each ratio, `impostors` of them.
        for alts in grammars + groups + single:
            pool = others(alts)
            for kind, snr in [(None, None)] + [(k, r) for r in ROOM_SNRS for k in ROOM_NOISES]:
                for _ in range(impostors):
                    take(rng.choice(pool), "other", 0, alts, kind, snr)
        return lines
    # One for each grammar, in a quiet room or a noise.
    for alts in grammars + groups + single:
        text = rng.choice(others(alts))
        snr = rng.choice((None,) + ROOM_SNRS)
        take(text, "other", 0, alts, rng.choice(ROOM_NOISES) if snr else None, snr)
    # Noise alone, nobody speaking: at the levels of the takes above, and from a quiet room to a
    # loud one.
    everything = grammars + groups + single
    levels = sorted({10 ** ((s - r) / 20.0) for s in ROOM_SPEECH_DB for r in ROOM_SNRS} | {0.003, 0.01, 0.03, 0.08})
    for kind in ROOM_NOISES:
        for level in levels:
            m.count += 1
            out = os.path.join(folder, "t%05d.wav" % m.count)
            n = room.noise(kind, rng.uniform(1.5, 4.0) + 0.2, level)
            write_wave(out, n[3200:])
            line(out, "noise", 0, rng.choice(everything), kind, room_level(n))
    # Quiet rooms: digital silence and faint hiss.
    for _ in range(4):
        line(m.quiet(0), "silence", 0, rng.choice(everything))
        line(m.quiet(rng.choice([0.001, 0.002, 0.004])), "silence", 0, rng.choice(everything))
    return lines
