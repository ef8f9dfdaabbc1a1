#!/usr/bin/env python3
"""Times the voice-curve and time-stretch tools against the tools a phonetician or an audio engineer
would reach for, as whole processes on the same generated recording:
  voicecurves FILE.wav        against  Praat's "To Pitch" (75-600 Hz), start-up included
  stretch IN OUT 0            against  soundstretch IN OUT -tempo=-31.8 (the same slowing)
The recording is about 19 s of espeak-ng speech (fixed voice and speed) at 22050 Hz, 16-bit mono.
Runs alternate between the two programs of a pair; the medians and their ratio are printed. A pair
whose outside tool (or espeak-ng and sox for the recording) is missing is skipped with a message.
Use an optimised build without sanitizers:
  cmake -S . -B build-opt -G Ninja -DCMAKE_BUILD_TYPE=Release -DVLS_SANITIZE=OFF
  cmake --build build-opt --target voicecurves stretch
  bench/voicetools/compare.py [--bin build-opt/bin] [--runs 11]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TEXT = ("The station lies at the end of the long street, past the old market and the church with the "
        "green roof. Trains leave for the coast every hour, and the last one goes a little before "
        "midnight. If you are not sure of the way, ask anyone in the square; people here are glad to "
        "help a visitor find the right platform.")

PRAAT_SCRIPT = """form Pitch
  sentence input
endform
sound = Read from file: input$
pitch = To Pitch: 0, 75, 600
"""


def seconds(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def compare(name, ours, theirs, runs):
    # One warm-up run each (page cache, dynamic loader), then alternating timed runs.
    seconds(ours)
    seconds(theirs)
    a, b = [], []
    for _ in range(runs):
        a.append(seconds(ours))
        b.append(seconds(theirs))
    ma, mb = statistics.median(a), statistics.median(b)
    print("%-12s %8.1f ms   %-13s %8.1f ms   ratio %.3f" % (name, ma * 1000, os.path.basename(theirs[0]),
                                                           mb * 1000, ma / mb))
    return ma / mb


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(root, "build-opt", "bin"), help="folder of voicecurves and stretch")
    ap.add_argument("--runs", type=int, default=11)
    args = ap.parse_args()
    voicecurves = os.path.join(args.bin, "voicecurves")
    stretch = os.path.join(args.bin, "stretch")
    for tool in (voicecurves, stretch):
        if not os.access(tool, os.X_OK):
            sys.exit("compare.py: %s is not built" % tool)
    for tool in ("espeak-ng", "sox"):
        if not shutil.which(tool):
            print("compare.py: %s is missing, no recording to time: skipped" % tool)
            return 0
    with tempfile.TemporaryDirectory(prefix="vls-bench-") as tmp:
        raw, wav = os.path.join(tmp, "raw.wav"), os.path.join(tmp, "speech.wav")
        subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", raw, TEXT], check=True)
        subprocess.run(["sox", "-D", raw, "-b", "16", "-c", "1", "-r", "22050", wav], check=True)
        length = os.path.getsize(wav) / 2.0 / 22050
        print("recording: %.1f s at 22050 Hz; medians of %d alternating runs" % (length, args.runs))
        # The machine may be shared: the load tells how far to trust the figures.
        print("load average: %.2f %.2f %.2f" % os.getloadavg())
        praat = shutil.which("praat")
        if praat:
            script = os.path.join(tmp, "pitch.praat")
            with open(script, "w") as f:
                f.write(PRAAT_SCRIPT)
            r = compare("voicecurves", [voicecurves, wav], [praat, "--run", script, wav], args.runs)
            print("  voicecurves / Praat To Pitch: %.3f (goal at most 0.25)" % r)
        else:
            print("praat is missing: voicecurves not compared")
        soundstretch = shutil.which("soundstretch")
        if soundstretch:
            out1, out2 = os.path.join(tmp, "ours.wav"), os.path.join(tmp, "theirs.wav")
            r = compare("stretch", [stretch, wav, out1, "0"], [soundstretch, wav, out2, "-tempo=-31.8"], args.runs)
            print("  stretch / soundstretch: %.3f (goal at most 1.0)" % r)
        else:
            print("soundstretch is missing: stretch not compared")
        print("load average: %.2f %.2f %.2f" % os.getloadavg())
    return 0


if __name__ == "__main__":
    sys.exit(main())
