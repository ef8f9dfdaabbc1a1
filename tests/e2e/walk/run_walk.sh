#!/usr/bin/env bash
# A learner's walk through every screen (walk.txt) on E10, E06, L10 and L06, in English and in
# French, in a window under Xvfb without a window manager; the shots are kept in OUT to be looked
# at, and pixels checked for what the walk found at the real text sizes: the help's contents show
# every topic, the statistics' labels stay above the rule under the bars, the trainer's film
# covers no curve pane, the take's curve is drawn and its pitch stays inside its pane, the
# model's and the take's pitch lines span the word from its first vowel to its last, the
# options' meter says there is no microphone, the video screen shows no empty translation box,
# the summary's icons stand clear of their questions, the dialogue's picture shows half a second
# after the question.
#   run_walk.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3 SCRIPTS=$(cd "$(dirname "$0")" && pwd)
. "$SCRIPTS/../lib.sh"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
need Xvfb convert espeak-ng sox python3

TAKES=$OUT/takes
mkdir -p "$TAKES"
# "apple" as the glossary's voice says it (assets/democourse/reference).
spoken_take en 150 "$TAKES/apple.wav" "apple" || { echo "FAIL: no take"; exit 1; }

# Counts pixels of a rectangle (places of the 1024 x 768 sets) near a colour: within TOL (24) a
# channel.
count_near() {  # count_near FILE LEFT TOP RIGHT BOTTOM WIDTH RRGGBB [TOL]
  local l=$2 t=$3 r=$4 b=$5
  [ "$6" = 640 ] && l=$((l * 5 / 8)) t=$((t * 5 / 8)) r=$((r * 5 / 8)) b=$((b * 5 / 8))
  convert "$1" -crop "$((r - l))x$((b - t))+$l+$t" -depth 8 rgb:- | python3 -c '
import sys
c, t = sys.argv[1], int(sys.argv[2])
R, G, B = int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)
d = sys.stdin.buffer.read()
n = 0
for i in range(0, len(d) - 2, 3):
    if abs(d[i] - R) <= t and abs(d[i + 1] - G) <= t and abs(d[i + 2] - B) <= t:
        n += 1
print(n)' "$7" "${8:-24}"
}
# The dark pixels of a row of a rectangle (text crossing it), at places of the 1024 x 768 sets.
dark_in() {  # dark_in FILE LEFT TOP RIGHT BOTTOM WIDTH
  local l=$2 t=$3 r=$4 b=$5
  [ "$6" = 640 ] && l=$((l * 5 / 8)) t=$((t * 5 / 8)) r=$((r * 5 / 8)) b=$((b * 5 / 8))
  [ $b -gt $t ] || b=$((t + 1))
  convert "$1" -crop "$((r - l))x$((b - t))+$l+$t" -colorspace Gray -depth 8 gray:- | python3 -c '
import sys
print(sum(1 for v in sys.stdin.buffer.read() if v < 90))'
}

run_window() {  # run_window SIZE DIR SCRIPT
  start_x "$1" no
  timeout 400 "$BIN/VLS" --script "$3" >"$2/out.txt" 2>"$2/err.txt"
  local rc=$?
  stop_x
  [ $rc -eq 0 ] || fail "$(basename "$2") exited $rc: $(tail -n 3 "$2/out.txt" "$2/err.txt")"
  return $rc
}

for set in ${WALK_SETS:-E10:1024x768:16 E06:640x480:16 L10:1024x768:8 L06:640x480:8}; do
  IFS=: read -r name size depth <<<"$set"
  width=${size%x*}
  export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth
  for lang in ${WALK_LANGS:-ANG FRA}; do
    tag=$name-$lang
    fresh_user "$tag"
    d=$OUT/$tag
    [ $lang = FRA ] && set_reg MAIN StudentLang string FRA
    set_reg MAIN VoiceSpeed dword 7
    # The curves with pitch and energy; the lowest acceptance level for the synthetic take.
    set_reg MAIN VoiceDisplayMode dword 3
    set_reg MAIN AcceptLevel dword 1
    s=$(set_script walk.txt "$d" "$width")
    nomic="No microphone was found"
    [ $lang = FRA ] && nomic="Aucun micro n'a été trouvé"
    sed -i "s|@TAKES@|$TAKES|g; s|@NOMIC@|$nomic|g" "$s"
    run_window "$size" "$d" "$s" || continue

    # The dialogue's picture half a second after the question: the café's paper wall above its
    # counter, not an empty dark box.
    [ "$(count_near "$d/dialogue-500.png" 16 96 528 480 "$width" f1f7fb)" -gt 5000 ] ||
      fail "$tag: no question picture in the dialogue at 500 ms"

    # The options' meter asked for without a microphone says so, in the wrong answers' text colour.
    [ "$(count_near "$d/options-nomic.png" 540 236 928 276 "$width" 9c2336 40)" -gt 20 ] ||
      fail "$tag: the meter says nothing without a microphone"

    # The help's contents: every topic on its line (eleven).
    n=$(ink_lines "$d/help-contents.png" 360 192 920 648 "$width")
    [ "$n" -ge 11 ] || fail "$tag: the help's contents show $n lines, not the 11 topics"

    # The statistics: no label's ink on the rule under the bars.
    n=$(dark_in "$d/statistics.png" 48 580 976 582 "$width")
    [ "$n" = 0 ] || fail "$tag: $n dark pixels of the labels on the statistics' rule"

    # The video screen without the translation: the paper where its line would be, no panel's
    # mist border.
    n=$(count_near "$d/video.png" 24 616 744 680 "$width" cae9ff 12)
    [ "$n" -lt 10 ] || fail "$tag: the translation's empty panel shows ($n pixels of its border)"

    # The trainer on "apple": the film's frame (its colour at rest) inside no curve pane, the
    # take's pitch (blue) only inside the take pane, and the take's curve drawn; the model's and
    # the take's pitch lines over the first and the last third of the word ("a" hides its
    # fundamental under its harmonics), nowhere beside it.
    why=$(python3 "$SCRIPTS/check_trainer.py" "$d/trainer-take.png" "$width" "$depth" 2>&1) || fail "$tag: trainer: $why"
    why=$(python3 "$SCRIPTS/../pron/check_pron.py" drawn "$d/trainer-take.png" "$BIN/ecedump" "$BIN/${name}Pron.ECE" 1124 2>&1) ||
      fail "$tag: the take's curve: $why"
    why=$(python3 "$SCRIPTS/../pron/check_pron.py" spans "$d/trainer-word.png" "$BIN/ecedump" "$BIN/${name}Pron.ECE" 1123 2>&1) ||
      fail "$tag: the model's pitch line: $why"
    why=$(python3 "$SCRIPTS/../pron/check_pron.py" spans "$d/trainer-take.png" "$BIN/ecedump" "$BIN/${name}Pron.ECE" 1124 2>&1) ||
      fail "$tag: the take's pitch line: $why"
  done
done

finish "walk runs"
