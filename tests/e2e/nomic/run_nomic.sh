#!/usr/bin/env bash
# A new learner (a fresh world made by mkprofile) whose machine has no microphone, in the real VLS
# in a window under Xvfb: in a script run no take named is no microphone, as on a machine without
# one. Every screen that listens is answered by clicks, and says so once in its recording panel:
#  - the spoken dialogue, on E10 with openbox and on L06 without a window manager: a click on a
#    reply brings the next question, twice; the settings are left as they were;
#  - the multiple-choice dialogue (E10): a click on the right proposal brings question 2, where
#    each loudspeaker plays its own proposal's sentence (SDL's disk output holds each one whole,
#    and no sentence of question 2's own replies that is not proposed);
#  - the exercise screen's first page, the sentence order that is spoken otherwise (E10): the
#    parts dragged in order end it as right;
#  - the same page after a microphone error (no microphone found, a take that cannot be read): a
#    take named then is heard with one click of the microphone button.
#   run_nomic.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
SCRIPTS=$(cd "$(dirname "$0")" && pwd)
HERE=$(cd "$(dirname "$0")/.." && pwd)
# Leak checks stay with the main road's headless runs (see run_jeux.sh).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
. "$HERE/lib.sh"
need_x
for p in espeak-ng sox python3; do
  command -v $p >/dev/null || skip_all "$p missing"
done
COURSE=$DEMO/ANG10001

run() {  # run DIR SCRIPT DISPLAY WM
  local d=$1 size=${3%x*}
  export VLS_DISPLAY=$3
  start_x "$size" "$4"
  timeout 400 "$BIN/VLS" --script "$2" >"$d/out.txt" 2>"$d/err.txt"
  local rc=$?
  stop_x
  unset VLS_DISPLAY
  [ $rc -eq 0 ] || fail "$(basename "$d") exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  return $rc
}
# The registry file of the run's user, to compare before and after.
settings() { grep -av '^"LastRun\|^"RunCount' "$VLS_USER_REGISTRY" | sort; }
# What the panel's message line (window 2012) said in the run's text lines.
panel() { grep -a '^text' "$1/out.txt" | grep -ao '\[2012\] [^[]*' | sed 's/ *$//' | sort -u; }
clicks_said() {  # clicks_said DIR NAME
  panel "$1" | grep -q 'click your answer instead' || fail "$2: the panel never said that clicks answer ($(panel "$1" | tr '\n' '|'))"
}
# The learner's tracked values that these runs must leave as they were.
reglages() { grep -aE '^"(DialogMode|RecoEnable|DialogQCMEnable|AcceptLevel)"' "$VLS_USER_REGISTRY" | sort; }
# The journal of the learner's day, through evtdump.
journal() { tracking_stream "$1" 'Suivi/[0-9]+/Suivi$' "$1/journal.bin" && "$BIN/evtdump" "$1/journal.bin"; }
# The demo course's sentence files by their text: "TEXT<tab>LOCU/QQQRK.WAV", from its description.
phrases() {
  awk '/^question /{q++; r = 0} /^  answer /{r++; k = 0}
       /^    locution /{k++; t = $0; sub(/^    locution /, "", t); printf "%s\tLOCU/%03d%d%d.WAV\n", t, q, r, k}' \
    "$HERE/../../assets/democourse/course.txt"
}
fresh() {  # fresh NAME: a new user as mkprofile leaves it, the day's events kept
  fresh_user "$1"
  set_reg PRO TrackingMode dword 2
}

# ---- the spoken dialogue: two replies clicked, two questions on, each reply spoken
for set in E10:1024x768x16:yes L06:640x480x8:no; do
  IFS=: read -r name display wm <<<"$set"
  d=$OUT/dialogue-$name
  fresh "dialogue-$name"
  avant=$(reglages)
  s=$(make_script dialogue.txt "$d")
  start_audio "$d"
  run "$d" "$s" "$display" "$wm"
  stop_audio "$d"
  grep -aq '^until Enjoy the rest of your day' "$d/out.txt" || fail "$name dialogue: the clicks did not lead to question 4"
  clicks_said "$d" "$name dialogue"
  [ "$(reglages)" = "$avant" ] || fail "$name dialogue: the settings changed: $(reglages | tr '\n' ' ')"
  python3 "$HERE/dialogue_audio.py" holds "$d/audio.raw" "$COURSE/LOCU/00131.WAV" "$COURSE/LOCU/00311.WAV" \
    >"$d/played.txt" || fail "$name dialogue: the clicked replies were not spoken: $(tr '\n' ';' <"$d/played.txt")"
  journal "$d" >"$d/journal.txt" 2>&1
  ! grep -qw RecoErreur "$d/journal.txt" || fail "$name dialogue: a take was tried without a microphone"
done

# ---- the multiple-choice dialogue: the right proposal clicked, then question 2's loudspeakers
d=$OUT/compre
fresh compre
set_reg EXERCISES DialogQCMEnable dword 1
set_reg EXERCISES DialogNbFalse dword 3
s=$(make_script compre.txt "$d")
start_audio "$d"
VLS_SEED=10 run "$d" "$s" 1024x768x16 yes
stop_audio "$d"
clicks_said "$d" compre
if ! grep -aq '^until something to eat' "$d/out.txt"; then
  fail "compre: the click on the right proposal did not bring question 2"
else
  # Question 2's sentence windows (1080 + j), each with the file of its own sentence.
  grep -a '^text' "$d/out.txt" | awk '/something to eat/' | head -1 | grep -ao '\[108[0-9]\] [^[]*' |
    sed 's/^\[\([0-9]*\)\] //; s/ *$//' >"$d/windows.txt"
  phrases >"$d/phrases.txt"
  files=()
  while IFS= read -r t; do
    f=$(awk -F '\t' -v t="$t" '$1 == t {print $2; exit}' "$d/phrases.txt")
    [ -n "$f" ] || { fail "compre: no sentence file for '$t'"; continue; }
    files+=("$COURSE/$f")
  done <"$d/windows.txt"
  [ ${#files[@]} -ge 4 ] || fail "compre: question 2 shows ${#files[@]} sentences"
  # Each loudspeaker played its own proposal's sentence; none played a reply of question 2 that
  # is not proposed (what the loudspeakers beside other questions' proposals played before).
  python3 "$HERE/dialogue_audio.py" holds "$d/audio.raw" "${files[@]}" >"$d/played.txt" ||
    fail "compre: a loudspeaker did not play its proposal: $(tr '\n' ';' <"$d/played.txt")"
  absents=()
  for f in LOCU/00211.WAV LOCU/00212.WAV LOCU/00221.WAV; do
    printf '%s\n' "${files[@]}" | grep -q "$f$" || absents+=("$COURSE/$f")
  done
  if [ ${#absents[@]} -gt 0 ]; then
    python3 "$HERE/dialogue_audio.py" lacks "$d/audio.raw" "${absents[@]}" >"$d/not-played.txt" ||
      fail "compre: a sentence not proposed was played: $(tr '\n' ';' <"$d/not-played.txt")"
  fi
fi

# ---- the exercise screen's first page, dragged into order
d=$OUT/exo-drag
fresh exo-drag
avant=$(reglages)
s=$(make_script exo-drag.txt "$d")
VLS_SEED=7 run "$d" "$s" 1024x768x16 yes
clicks_said "$d" "exo drag"
grep -a '^text' "$d/out.txt" | head -1 | grep -aq '\[1290\] Drag the parts' ||
  fail "exo drag: the first page does not ask for its parts by hand"
journal "$d" >"$d/journal.txt" 2>&1
grep -q ' FinExo2 .*pourcent=100 etat=6' "$d/journal.txt" || fail "exo drag: the dragged order did not end the exercise as right"
grep -q ' DebutExo2 .*reco=1' "$d/journal.txt" || fail "exo drag: not the spoken exercise"
! grep -qw RecoErreur "$d/journal.txt" || fail "exo drag: a take was tried without a microphone"
[ "$(reglages)" = "$avant" ] || fail "exo drag: the settings changed: $(reglages | tr '\n' ' ')"

# ---- the same page after a microphone error: one click of the microphone button hears a take
mkdir -p "$OUT/takes"
spoken_take en-us+m3 140 "$OUT/takes/order-right.wav" "A coffee with a little milk, please."
echo "not a sound" >"$OUT/takes/broken.wav"
# The microphone button (1056) of the exercise screen at 1024 x 768.
MIC="920 104"
for v in "none|idle|No microphone was found" "broken|say $OUT/takes/broken.wav|The recording failed"; do
  IFS='|' read -r name first erreur <<<"$v"
  d=$OUT/exo-mic-$name
  fresh "exo-mic-$name"
  set_reg MAIN AcceptLevel dword 1
  sed "s|@OUT@|$d|g; s|@TAKES@|$OUT/takes|g; s|@FIRST@|$first|; s|@ERROR@|$erreur|; s|@MIC@|$MIC|" \
    "$SCRIPTS/exo-mic.txt" >"$d/script.txt"
  VLS_SEED=7 run "$d" "$d/script.txt" 1024x768x16 yes || continue
  journal "$d" >"$d/journal.txt" 2>&1
  grep -q ' FinExo2 .*pourcent=100 etat=6' "$d/journal.txt" ||
    fail "exo mic $name: the take after the error was not heard with one click"
done

# ---- the dictation: said first, and the first sentence within a second of the click
for set in E10:1024x768x16:yes L06:640x480x8:no; do
  IFS=: read -r name display wm <<<"$set"
  d=$OUT/dictation-$name
  fresh "dictation-$name"
  s=$(set_script dictation.txt "$d" "${display%%x*}")
  # The dictation's tab and its loudspeaker, placed at 1024 x 768, scaled by set_script.
  VLS_TIMING=1 VLS_SEED=7 run "$d" "$s" "$display" "$wm" || continue
  grep -a '^text' "$d/out.txt" | head -1 | grep -aq '\[1290\] Press the loudspeaker: you hear the sentences first' ||
    fail "$name dictation: the page does not say that the sentences come first"
  ms=$(awk '/^click / && !c {n++} /^click / {last = $0} /^sound / {s = $0} END {print last "|" s}' "$d/out.txt" |
    sed -n 's/.*\[\([0-9]*\) ms\].*|.*\[\([0-9]*\) ms\].*/\1 \2/p')
  read -r a b <<<"$ms"
  echo "$name dictation: the first sentence started $((${a:-0} + ${b:-0})) ms after the click"
  [ -n "$ms" ] && [ $((a + b)) -lt 1000 ] || fail "$name dictation: the first sentence took $ms ms to start"
done

finish "no-microphone runs"
