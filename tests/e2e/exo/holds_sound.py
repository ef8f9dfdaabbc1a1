#!/usr/bin/env python3
"""holds_sound.py OUTPUT WAV...: where the samples of each wave file lie in what the sound device
wrote (SDL's disk driver: the raw samples as played). For every WAV found, one line "NAME OFFSET"
(byte offset of its first match); exit status 1 when none is found.

A piece of 0.1 s from the middle of each file stands for it, so that silence at its ends and a
sound cut short by the next one do not matter."""
import os
import sys
import wave


def piece(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise SystemExit(f"{path}: not 16-bit PCM")
        n = w.getnframes()
        length = min(n, w.getframerate() // 10)
        w.setpos(max(0, (n - length) // 2))
        return w.readframes(length)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    played = open(sys.argv[1], "rb").read()
    found = 0
    for path in sys.argv[2:]:
        data = piece(path)
        at = played.find(data) if data.strip(b"\0") else -1
        if at >= 0:
            print(os.path.basename(path), at)
            found += 1
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
