#!/usr/bin/env python3
"""Sound checks of the dialogue runs.

  dialogue_audio.py recordings WAV_DIR TAKES_DIR NAME=TAKE[|TAKE...] ...
      Each learner recording WAV_DIR/NAME.wav holds the samples of one of its takes as the
      recognition front keeps them: the take (16 kHz mono 16-bit, the engine's rate, so nothing
      is resampled) with its mean removed, trimmed to its voiced part with a 2 ms margin, and
      normalised to 70 % of full scale with a tolerance of 2 per mille. No other file than the
      named ones (and the engine's temporary "kvt" files) is in WAV_DIR.
  dialogue_audio.py holds RAW SOUND...
      What SDL's disk driver wrote (16-bit mono at each sound's own rate, one sound after the
      other) holds every SOUND's samples as one contiguous run: the samples of its whole
      milliseconds, as the sound object plays a sound by its range in milliseconds.
  dialogue_audio.py lacks RAW SOUND...
      It holds none of them.
Prints one line per failure and exits 1 when any.
"""
import os
import struct
import sys
import wave

RATE = 16000


def samples(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise ValueError(f"{path}: not 16-bit mono")
        rate = w.getframerate()
        data = w.readframes(w.getnframes())
    return rate, list(struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2]))


def trim(s, rate, n=2):
    """The front's trimming of a take: mean removed, silence cut at both ends, a margin kept."""
    N = len(s)
    if N == 0:
        return s
    total = sum(s)
    m = abs(total) // N * (1 if total >= 0 else -1)  # truncated toward zero, as C does
    s = [max(-32768, min(32767, v - m)) for v in s]
    F = max(1, rate * 20 // 1000)

    def energy(a, b):
        return sum(abs(v) for v in s[max(0, a):min(b, N)])

    emin, emax = F * 32767, 0
    for d in range(0, N, F):
        e = energy(d, d + F)
        if d + F <= N:
            emin = min(emin, e)
        emax = max(emax, e)
    if emin >= emax:
        return s
    T = emin + (emax - emin) // 20
    start = 0
    while start < N and energy(start, start + F) <= T:
        start += F
    end = N - 1
    while end > 0 and energy(end - F + 1, end + 1) <= T:
        end -= F
    if end <= start:
        return s
    margin = n * rate // 1000
    start -= margin
    end += margin
    count = min(end - start + 1, 60 * rate)
    return [s[i] if 0 <= i < N else 0 for i in range(start, start + count)]


def normalise(s, level=70, tolerance=2):
    """The front's gain normalisation, in the same double arithmetic."""
    N = len(s)
    if N == 0:
        return s
    target = float(level) * 32767 / 100
    peak = max(1, max(abs(v) for v in s))
    low, high = max(0.01, target / peak), 65534.0 / peak
    gain = low
    if tolerance != 0:
        for _ in range(2):
            mid = (low + high) / 2
            limit = int(target / mid)
            out = sum(1 for v in s if v > limit or v < -limit)
            if out > tolerance * N // 1000:
                high = mid
            else:
                low = mid
        gain = (low + high) / 2
    bound = 32767 if gain <= 1 else int(32767 / gain)
    return [32767 if v > bound else -32767 if v < -bound else int(v * gain) for v in s]


def recordings(wav_dir, takes_dir, pairs):
    failures = []
    named = set()
    for pair in pairs:
        name, takes = pair.split("=", 1)
        named.add(name.lower() + ".wav")
        path = os.path.join(wav_dir, name + ".wav")
        if not os.path.exists(path):
            failures.append(f"no recording {name}.wav")
            continue
        rate, got = samples(path)
        if rate != RATE:
            failures.append(f"{name}.wav is at {rate} Hz, not {RATE}")
            continue
        matched = None
        for take in takes.split("|"):
            try:
                trate, t = samples(os.path.join(takes_dir, take + ".wav"))
            except (OSError, ValueError, EOFError) as e:
                failures.append(f"take {take}: {e}")
                continue
            if trate != RATE:
                failures.append(f"take {take} is at {trate} Hz, not {RATE}")
                continue
            if normalise(trim(t, RATE)) == got:
                matched = take
                break
        if not matched:
            failures.append(f"{name}.wav ({len(got)} samples) is not the front's form of {takes}")
    for f in sorted(os.listdir(wav_dir)):
        if f.lower().endswith(".wav") and f.lower() not in named and not f.lower().startswith("kvt"):
            failures.append(f"unexpected recording {f}")
    return failures


def played(n, rate):
    """How many of a 16-bit mono sound's n samples the sound object plays: its duration in whole
    milliseconds, then that many milliseconds of bytes, on even bytes."""
    byte_rate = rate * 2
    ms = int(float(n * 2) * 1000 / byte_rate)
    count = int(ms * 0.001 * byte_rate)
    return (count - count % 2) // 2


def pcm_bytes(path):
    rate, s = samples(path)
    s = s[: played(len(s), rate)]
    return struct.pack("<%dh" % len(s), *s)


def find_even(raw, want):
    i = raw.find(want)
    while i >= 0 and i % 2:
        i = raw.find(want, i + 1)
    return i


def holds(raw_path, sounds, present=True):
    with open(raw_path, "rb") as f:
        raw = f.read()
    failures = []
    for sound in sounds:
        try:
            want = pcm_bytes(sound)
        except (OSError, ValueError, EOFError) as e:
            failures.append(f"{sound}: {e}")
            continue
        found = find_even(raw, want) >= 0
        if found != present:
            failures.append(f"{raw_path} {'lacks' if present else 'holds'} {sound} ({len(want) // 2} samples)")
    return failures


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    if argv[1] == "recordings":
        failures = recordings(argv[2], argv[3], argv[4:])
    elif argv[1] in ("holds", "lacks"):
        failures = holds(argv[2], argv[3:], argv[1] == "holds")
    else:
        print(__doc__)
        return 2
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
