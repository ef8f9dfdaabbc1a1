#!/usr/bin/env python3
"""holds_sound.py WAV RAW START END [START END ...]: true when what SDL's disk driver wrote (RAW)
holds the sample ranges of WAV, each one whole and unchanged, in this order."""
import sys
import wave


def main():
    wav, raw, *bornes = sys.argv[1:]
    with wave.open(wav) as w:
        pas = w.getnchannels() * w.getsampwidth()
        donnees = w.readframes(w.getnframes())
    sortie = open(raw, "rb").read()
    depuis = 0
    for debut, fin in zip(bornes[::2], bornes[1::2]):
        bloc = donnees[int(debut) * pas:int(fin) * pas]
        at = sortie.find(bloc, depuis)
        if at < 0:
            print(f"holds_sound: samples {debut}-{fin} of {wav} are not in {raw} ({len(sortie)} bytes) after byte {depuis}")
            return 1
        depuis = at + len(bloc)
    return 0


sys.exit(main())
