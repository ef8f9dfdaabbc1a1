#!/usr/bin/env bash
# A MIDI introduction heard: a program folder whose introduction is INTRO1.MID (made by mkmidi
# from readable notes, every other file the build's own), VLS started on it with SDL's disk
# driver, headless and in a window under Xvfb (openbox); what the driver wrote must hold sound,
# and the rendered wave must be gone when the program has ended.
#   run_midi.sh BIN_DIR DEMO_ROOT SOURCE_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 HERE=$(cd "$(dirname "$0")" && pwd) NOTES=$3/tests/exercises/exos/intro.notes OUT=$4
SCRIPTS=$HERE
. "$(dirname "$0")/../lib.sh"
headless_only_without_x

PROG=$OUT/prog
mkdir -p "$PROG"
for f in "$BIN"/*; do
  case $(basename "$f") in INTRO*|intro*) continue ;; esac
  ln -s "$f" "$PROG/"
done
"$BIN/mkmidi" "$NOTES" "$PROG/INTRO1.MID" || fail "mkmidi failed"

# The loudest sample of a raw 16-bit stream.
peak() {
  python3 - "$1" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
a = array.array("h")
a.frombytes(data[: len(data) // 2 * 2])
print(max((abs(x) for x in a), default=0))
PY
}

for mode in headless window; do
  [ $mode = window ] && [ $have_x = no ] && continue
  d=$OUT/$mode
  fresh_user "$mode"
  export VLS_PROGRAM_DIR=$PROG SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$d/audio.raw
  run_mode $mode 1024x768 "$(make_script start.txt "$d")" "$d" 120 || fail "$mode: VLS exited $?: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  unset VLS_PROGRAM_DIR
  export SDL_AUDIODRIVER=dummy
  unset SDL_DISKAUDIOFILE
  grep -q '^screen Acc' "$d/out.txt" || fail "$mode: no home screen: $(tail -n 3 "$d/out.txt")"
  [ -s "$d/audio.raw" ] || { fail "$mode: the disk driver wrote nothing"; continue; }
  p=$(peak "$d/audio.raw")
  [ "$p" -gt 1000 ] || fail "$mode: the MIDI introduction was not heard (loudest sample $p)"
  ls "$VLS_RUNTIME_DIR"/midi*.wav >/dev/null 2>&1 && fail "$mode: the rendered introduction was left behind"
done
finish "the MIDI introduction"
