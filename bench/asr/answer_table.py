#!/usr/bin/env python3
"""What a learner waits for in the spoken dialogue: from the end of a take to the screen's answer,
on the optimised build, headless (the script driver's `taken` with VLS_TIMING=1).

  answer_table.py BUILD [--runs N]

BUILD is an optimised build folder (bin/VLS, bin/mkprofile, demo/). Each run starts VLS on the demo
course with a new learner, opens the spoken dialogue and, at its first question, gives it a reply
that is none of the question's, a silent take, a room's noise alone and a right reply (espeak-ng
takes, 16 kHz), each followed by `taken`; then, in a second start, the reply that is none and the
right reply in room noise 15 dB under them, and in a third the two with a microphone's quiet around
them. It prints each kind's times and their median, and the machine's load.
"""
import argparse
import array
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# The calibration's own wave and noise helpers.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "asrcalib"))
import material  # noqa: E402

TIMED = re.compile(r"^(.*) \[(-?\d+) ms\]$")
KINDS = [("wrong", "a reply that is none of the question's"), ("silence", "a silent take"),
         ("noise", "a room's noise alone"), ("right", "a right reply")]
# The same replies in a classroom: pink noise 15 dB under the speech, from before it to after it.
# Each list is one start of the program, its last take the right reply that ends the question.
NOISY = [("wrong15", "the reply that is none, in room noise at 15 dB"),
         ("right15", "the right reply, in room noise at 15 dB")]
# The same replies in a quiet room with the quiet a microphone's take has around them: it ends a
# second after the speech. Without it a sentence said with no pause leaves no floor to measure the
# speech against, and the engine takes it for speech in a noisy room.
MIC = [("wrongmic", "the reply that is none, 0.4 s of quiet before and 1 s after"),
       ("rightmic", "the right reply, 0.4 s of quiet before and 1 s after")]
RUNS = [KINDS, NOISY, MIC]


def takes(folder):
    def say(name, text):
        raw = os.path.join(folder, name + "-22k.wav")
        subprocess.run(["espeak-ng", "-v", "en-us+m3", "-s", "140", "-w", raw, text], check=True)
        subprocess.run(["sox", "-D", raw, "-r", "16000", "-c", "1", "-b", "16", os.path.join(folder, name + ".wav")],
                       check=True)
        os.remove(raw)

    say("wrong", "The weather in the mountains is cold and windy tonight.")
    say("right", "Just a glass of water, please.")
    subprocess.run(["sox", "-n", "-r", "16000", "-b", "16", "-c", "1", os.path.join(folder, "silence.wav"), "trim",
                    "0", "2.5"], check=True)
    subprocess.run(["sox", "-R", "-n", "-r", "16000", "-b", "16", "-c", "1", os.path.join(folder, "noise.wav"),
                    "synth", "2.5", "pinknoise", "vol", "0.05"], check=True)
    for name in ("wrong", "right"):
        in_noise(folder, name, 15)
        subprocess.run(["sox", os.path.join(folder, name + ".wav"), os.path.join(folder, name + "mic.wav"), "pad",
                        "0.4", "1.0"], check=True)


def in_noise(folder, name, snr):
    """NAME.wav with 0.6 s before and 0.8 s after, in pink noise `snr` dB under its speech (its
    active frames' RMS, as the calibration measures it), as NAME+SNR.wav."""
    speech = material.read_wave(os.path.join(folder, name + ".wav"))
    body = array.array("h", [0] * 9600) + speech + array.array("h", [0] * 12800)
    noise_file = os.path.join(folder, name + "-noise.wav")
    material.room_noise(noise_file, "pinknoise", len(body) / 16000.0,
                        material.active_rms(speech) / 32767 / 10 ** (snr / 20.0))
    noise = material.read_wave(noise_file)
    os.remove(noise_file)
    material.write_wave(os.path.join(folder, "%s%d.wav" % (name, snr)),
                        array.array("h", (max(-32768, min(32767, a + b)) for a, b in zip(body, noise))))


def user(root, build):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    env = dict(os.environ, VLS_USER_REGISTRY=f"{root}/registry.reg", VLS_STATE_DIR=f"{root}/state",
               VLS_DATA_DIR=f"{root}/data", VLS_CONFIG_DIR=f"{root}/config", VLS_RUNTIME_DIR=f"{root}/run",
               VLS_MESSAGE_LOG=f"{root}/messages.log", VLS_MSGBOX_REPONSES="1", VLS_TIMING="1",
               VLS_HEADLESS="1", VLS_DISPLAY="1024x768x16", SDL_AUDIODRIVER="dummy")
    subprocess.run([f"{build}/bin/mkprofile", "Ver35", f"{build}/demo"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    # Synthetic voices: the lowest acceptance level, as the dialogue's end-to-end runs have it.
    path = env["VLS_USER_REGISTRY"]
    lines = open(path, encoding="latin-1").read().split("\n")
    main = lines.index("[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\MAIN]")
    lines = [l for l in lines if not l.lower().startswith('"acceptlevel"=')]
    lines.insert(main + 1, '"AcceptLevel"=dword:00000001')
    open(path, "w", encoding="latin-1").write("\n".join(lines))
    return env


def one_run(build, folder, root, kinds):
    env = user(root, build)
    lines = ["idle", "type Ada", "key Return", "idle", "command 3787", "until What can I get you?"]
    for kind, _ in kinds:
        lines += [f"say {folder}/{kind}.wav", "taken"]
    lines += ["quit"]
    script = os.path.join(root, "script.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    p = subprocess.run([f"{build}/bin/VLS", "--script", script], env=env, capture_output=True, text=True,
                       timeout=300)
    if p.returncode != 0:
        sys.exit(f"VLS failed ({p.returncode}): {p.stdout[-800:]} {p.stderr[-800:]}")
    times = [int(m.group(2)) for m in (TIMED.match(l) for l in p.stdout.splitlines()) if m and m.group(1) == "taken"]
    if len(times) != len(kinds):
        sys.exit(f"expected {len(kinds)} takes, got {times}: {p.stdout[-800:]}")
    return dict(zip((k for k, _ in kinds), times))


def main():
    a = argparse.ArgumentParser()
    a.add_argument("build")
    a.add_argument("--runs", type=int, default=5)
    args = a.parse_args()
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory(prefix="vls-answer-") as tmp:
        takes(tmp)
        got = {k: [] for kinds in RUNS for k, _ in kinds}
        loads = []
        for i in range(args.runs):
            loads.append(os.getloadavg()[0])
            for j, kinds in enumerate(RUNS):
                for k, v in one_run(build, tmp, os.path.join(tmp, "user%d-%d" % (i, j)), kinds).items():
                    got[k].append(v)
    print("| take | answer after (ms), median | runs |")
    print("|---|---|---|")
    for k, name in KINDS + NOISY + MIC:
        print("| %s | %d | %s |" % (name, statistics.median(got[k]), ", ".join(str(v) for v in got[k])))
    print("\nMachine load (1 min) at the runs' starts: %s" % ", ".join("%.1f" % x for x in loads))
    return 0


if __name__ == "__main__":
    sys.exit(main())
