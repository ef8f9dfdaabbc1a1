#!/usr/bin/env python3
"""Start-up and screen switches of VLS beside the platform's floor, in a window under Xvfb with
openbox, on the optimised build.

  startup_table.py BUILD [--runs N]

BUILD is an optimised build folder (bin/VLS, bin/mkprofile, bench/vls_floor, demo/). For each of
E10 (1024 x 768, 16-bit) and L06 (640 x 480, 8-bit) it alternates N runs of the floor program (a
minimal SDL2 program that opens the same window and shows one frame of the same size and depth) and
N runs of VLS to its idle home screen (with the machine's sound output, with SDL's dummy output,
which plays in real time like a sound card, and without the intro sound), then N runs of every
screen switch the home screen offers and back, timed by the script driver (VLS_TIMING=1). It prints
medians.
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SETS = [("E10", 1024, 768, 16), ("L06", 640, 480, 8)]
# The home screen's choices (command, name); 3785 brings the learner home again, except from the
# options, which are left through their Cancel button (10366) as a learner leaves them.
SWITCHES = [(3787, "dialogue"), (3790, "pronunciation"), (3791, "exercises"), (3792, "video"),
            (3789, "reference book"), (3786, "course choice"), (3794, "statistics"), (3795, "options"),
            (5010, "help"), (5026, "credits")]
HOME = 3785
BACK = {3795: 10366}
TIMED = re.compile(r"^(.*) \[(-?\d+) ms\]$")


class X:
    def __init__(self, w, h):
        n = 150 + random.randrange(100)
        while os.path.exists(f"/tmp/.X{n}-lock"):
            n += 1
        self.display = f":{n}"
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=self.display)
        for _ in range(100):
            if subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.05)
        self.wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait()


def user(root, name, build):
    u = os.path.join(root, name)
    shutil.rmtree(u, ignore_errors=True)
    os.makedirs(u)
    env = dict(os.environ, VLS_USER_REGISTRY=f"{u}/registry.reg", VLS_STATE_DIR=f"{u}/state",
               VLS_DATA_DIR=f"{u}/data", VLS_CONFIG_DIR=f"{u}/config", VLS_RUNTIME_DIR=f"{u}/run",
               VLS_MESSAGE_LOG=f"{u}/messages.log", VLS_MSGBOX_REPONSES="1", VLS_TIMING="1")
    env.pop("VLS_HEADLESS", None)
    subprocess.run([f"{build}/bin/mkprofile", "Ver35", f"{build}/demo"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return env


def set_reg(env, key, name, dword):
    """One dword of the profile, as a school's settings would give it."""
    path = env["VLS_USER_REGISTRY"]
    head = f"[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\{key}]"
    lines = open(path, encoding="latin-1").read().split("\n")
    if head not in lines:
        lines += ["", head]
    i = lines.index(head) + 1
    j = i
    while j < len(lines) and not lines[j].startswith("["):
        if lines[j].lower().startswith(f'"{name.lower()}"='):
            del lines[j]
        else:
            j += 1
    lines.insert(i, f'"{name}"=dword:{dword:08x}')
    open(path, "w", encoding="latin-1").write("\n".join(lines))


STUCK = []


def run(cmd, env):
    """One whole process, timed; SDL now and then waits forever for the window manager's map event
    inside SDL_CreateWindow (the floor program too), so a run stuck for a minute is counted and run
    again."""
    for _ in range(3):
        t0 = time.monotonic()
        try:
            p = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=60)
            return (time.monotonic() - t0) * 1000, p
        except subprocess.TimeoutExpired:
            STUCK.append(os.path.basename(cmd[0]))
    sys.exit(f"{cmd[0]} stuck three times")


def run_vls(build, env, script_text, root):
    path = os.path.join(root, "script.txt")
    with open(path, "w") as f:
        f.write(script_text)
    wall, p = run([f"{build}/bin/VLS", "--script", path], env)
    if p.returncode != 0:
        sys.exit(f"VLS failed ({p.returncode}): {p.stdout[-500:]} {p.stderr[-500:]}")
    lines = []
    for l in p.stdout.splitlines():
        m = TIMED.match(l)
        if m:
            lines.append((m.group(1), int(m.group(2))))
    return wall, lines


def med(v):
    return statistics.median(v) if v else float("nan")


def main():
    a = argparse.ArgumentParser()
    a.add_argument("build")
    a.add_argument("--runs", type=int, default=7)
    args = a.parse_args()
    build = os.path.abspath(args.build)
    root = tempfile.mkdtemp(prefix="vls-startup-")
    rows = []
    try:
        for name, w, h, depth in SETS:
            x = X(w, h)
            try:
                env = user(root, name, build)
                env.update(DISPLAY=x.display, VLS_DISPLAY=f"{w}x{h}x{depth}")
                quiet = user(root, name + "-nointro", build)
                quiet.update(DISPLAY=x.display, VLS_DISPLAY=f"{w}x{h}x{depth}")
                # The wave introduction plays to its end before start-up goes on: timed apart.
                set_reg(quiet, "MAIN", "IntroEnable", 0)
                # The machine's own sound output, or none; and SDL's dummy output, which plays in
                # real time, for a machine that has one.
                sound = dict(env, SDL_AUDIODRIVER="dummy")
                floor, start, first_idle, first_quiet, first_sound = [], [], [], [], []
                for _ in range(args.runs):
                    ms, p = run([f"{build}/bench/vls_floor", str(w), str(h), str(depth)], env)
                    if p.returncode != 0:
                        sys.exit(f"vls_floor failed: {p.stderr}")
                    floor.append(ms)
                    wall, lines = run_vls(build, env, "idle\nquit\n", root)
                    start.append(wall)
                    first_idle += [ms for text, ms in lines if text == "started"]
                    _, lines = run_vls(build, quiet, "idle\nquit\n", root)
                    first_quiet += [ms for text, ms in lines if text == "started"]
                    _, lines = run_vls(build, sound, "idle\nquit\n", root)
                    first_sound += [ms for text, ms in lines if text == "started"]
                script = "idle\n" + "".join(f"command {c}\nidle\ncommand {BACK.get(c, HOME)}\nidle\n"
                                             for c, _ in SWITCHES) + "quit\n"
                to, back = {c: [] for c, _ in SWITCHES}, {c: [] for c, _ in SWITCHES}
                for _ in range(args.runs):
                    _, lines = run_vls(build, env, script, root)
                    current = None
                    for text, ms in lines:
                        m = re.match(r"command (\d+)$", text)
                        if not m:
                            continue
                        c = int(m.group(1))
                        if current is not None and c == BACK.get(current, HOME):
                            back[current].append(ms)
                            current = None
                        elif c in to:
                            to[c].append(ms)
                            current = c
                rows.append((name, med(floor), med(first_idle), med(first_sound), med(first_quiet), med(start),
                             [(n, med(to[c]), med(back[c])) for c, n in SWITCHES]))
            finally:
                x.close()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for name, floor, first_idle, first_sound, first_quiet, start, switches in rows:
        print(f"== {name} (medians of {args.runs} runs, ms)")
        print(f"  floor program, start to end          {floor:8.0f}")
        print(f"  VLS, process start to idle home      {first_idle:8.0f}   ratio {first_idle / floor:4.2f}")
        print(f"  the same with SDL's dummy output     {first_sound:8.0f}   ratio {first_sound / floor:4.2f}")
        print(f"  the same without the intro sound     {first_quiet:8.0f}   ratio {first_quiet / floor:4.2f}")
        print(f"  VLS, start to end (idle, quit)       {start:8.0f}")
        print(f"  {'switch from home':30s} {'to':>8s} {'back':>8s}")
        for n, t, b in switches:
            print(f"  {n:30s} {t:8.0f} {b:8.0f}")
    if STUCK:
        print(f"runs stuck in SDL_CreateWindow and run again: {', '.join(STUCK)}")


if __name__ == "__main__":
    main()
