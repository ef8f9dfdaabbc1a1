#!/usr/bin/env python3
"""What a learner waits for in the spoken dialogue: from the end of a take to the screen's answer,
on the optimised build, headless (the script driver's `taken` with VLS_TIMING=1).

  answer_table.py BUILD [--runs N]

BUILD is an optimised build folder (bin/VLS, bin/mkprofile, demo/). Each run starts VLS on the demo
course with a new learner, opens the spoken dialogue and, at its first question, gives it a reply
that is none of the question's, a silent take, a room's noise alone and a right reply (espeak-ng
takes, 16 kHz), each followed by `taken`. It prints each kind's times and their median, and the
machine's load.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

TIMED = re.compile(r"^(.*) \[(-?\d+) ms\]$")
KINDS = [("wrong", "a reply that is none of the question's"), ("silence", "a silent take"),
         ("noise", "a room's noise alone"), ("right", "a right reply")]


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


def one_run(build, folder, root):
    env = user(root, build)
    lines = ["idle", "type Ada", "key Return", "idle", "command 3787", "until What can I get you?"]
    for kind, _ in KINDS:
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
    if len(times) != len(KINDS):
        sys.exit(f"expected {len(KINDS)} takes, got {times}: {p.stdout[-800:]}")
    return dict(zip((k for k, _ in KINDS), times))


def main():
    a = argparse.ArgumentParser()
    a.add_argument("build")
    a.add_argument("--runs", type=int, default=5)
    args = a.parse_args()
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory(prefix="vls-answer-") as tmp:
        takes(tmp)
        got = {k: [] for k, _ in KINDS}
        loads = []
        for i in range(args.runs):
            loads.append(os.getloadavg()[0])
            for k, v in one_run(build, tmp, os.path.join(tmp, "user%d" % i)).items():
                got[k].append(v)
    print("| take | answer after (ms), median | runs |")
    print("|---|---|---|")
    for k, name in KINDS:
        print("| %s | %d | %s |" % (name, statistics.median(got[k]), ", ".join(str(v) for v in got[k])))
    print("\nMachine load (1 min) at the runs' starts: %s" % ", ".join("%.1f" % x for x in loads))
    return 0


if __name__ == "__main__":
    sys.exit(main())
