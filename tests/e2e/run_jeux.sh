#!/usr/bin/env bash
# The exercise pages of types 1, 2, 3, 4 and 11 driven by their scripts on E10 and L06, headless
# and in a real window under Xvfb with openbox (frames compared), with the shuffles fixed by
# VLS_SEED; the tracking journal (PRO/TrackingMode 2) must hold each page's end with its score.
#   run_jeux.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
# Leak checks stay with the main road's headless runs: the X and SDL drivers a window loads keep
# allocations in libraries they unload, which the sanitizer cannot name.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} VLS_SEED=7
. "$(dirname "$0")/lib.sh"
headless_only_without_x

# A fresh user whose tracking keeps every event.
fresh_user_suivi() {
  fresh_user "$1"
  printf '[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"TrackingMode"=dword:00000002\n' \
    >>"$VLS_USER_REGISTRY"
}

# The end events of the run's journal, as "class pourcent etat essais" lines.
fins() {
  tracking_stream "$1" 'Suivi/[0-9]+/Suivi$' "$1/suivi.bin" || return
  "$BIN/evtdump" "$1/suivi.bin" | awk '$3 ~ /^FinExo/ {print $3, $7, $8, $6}'
}

# The course's results stream of the run's tracking file ("<course>/Exercices"), decoded.
resultats() {
  tracking_stream "$1" '^[^/]+/Exercices$' "$1/resultats.bin" && "$BIN/exolist" --results "$1/resultats.bin"
}

for set in E10:1024x768:16 L06:640x480:8; do
  IFS=: read -r name size depth <<<"$set"
  export VLS_DISPLAY=${size}x$depth
  for mode in headless window; do
    [ $mode = window ] && [ $have_x = no ] && continue
    d=$OUT/$name-$mode
    fresh_user_suivi "$name-$mode"
    # The pages answered by hand: the factory profile has recognition on, which takes the
    # sentence order by voice.
    set_reg MAIN RecoEnable dword 0
    # The crossword's places in the scripts are those of an 8 x 8 grid (the factory side is 10).
    set_reg EXERCISES CrossWordDim dword 8
    sed "s|@OUT@|$d|g" "$SCRIPTS/jeux-$name.txt" >"$d/script.txt"
    run_mode $mode "$size" "$d/script.txt" "$d"
    rc=$?
    [ $rc -eq 0 ] || fail "$name $mode exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
    fins "$d" >"$d/fins.txt"
    # Every page ended: sentence order, matching, gap fill right; a word guessed and one failed;
    # a crossword right (E10, typed) or shown (both).
    for want in "FinExo2 pourcent=100 etat=6" "FinExo1 pourcent=100 etat=6" "FinExo3 pourcent=100 etat=6" \
      "FinExo4 pourcent=100 etat=6" "FinExo4 pourcent=0 etat=5" "FinExo11 pourcent=0 etat=5"; do
      grep -q "^$want" "$d/fins.txt" || fail "$name $mode: no '$want' in the journal"
    done
    # The sentence order and the matching were marked wrong once before they were right.
    for t in 2 1; do
      grep -q "^FinExo$t pourcent=100 etat=6 essais=1" "$d/fins.txt" || fail "$name $mode: type $t not right after one check"
    done
    # The crosswords are the parts of the crossword's result entry, kept in the course's results.
    want="5/5"
    [ $name = E10 ] && want="6/6 5/5"
    resultats "$d" | awk '/^type 11:/ {t = 1; next} /^type/ {t = 0} t' | grep -q ": $want\$" ||
      fail "$name $mode: the crosswords are not kept in the results ($want)"
    if [ $name = E10 ]; then
      grep -q "^FinExo11 pourcent=100 etat=6" "$d/fins.txt" || fail "$name $mode: crossword not typed right"
    fi
  done
  if [ $have_x = yes ]; then
    for shot in "$OUT/$name-headless"/*.png; do
      b=$(basename "$shot")
      diff=$(compare -metric AE "$shot" "$OUT/$name-window/$b" null: 2>&1)
      [ "$diff" = 0 ] || fail "$name window: $b differs from the headless frame in $diff pixels"
    done
  fi
done
# The sentence order answered by voice (MAIN/RecoEnable on) on E10 in a window: takes that espeak-ng
# speaks in another voice than the course's, 16 kHz mono without dither. A wrong order is marked and
# counted, the learner speaks again, and the right order ends the exercise as right with the spoken
# level's double score.
voix=yes
for p in espeak-ng sox; do command -v $p >/dev/null || { skip_part "$p missing: no spoken answers"; voix=no; }; done
# A spoken run of the sentence order on E10 in a window: voice_run NAME SCRIPT TAKE=TEXT...; the
# program's status is in rc, its folder in d.
voice_run() {
  local name=$1 script=$2 t
  shift 2
  d=$OUT/$name
  fresh_user_suivi "$name"
  set_reg MAIN RecoEnable dword 1
  # Synthetic takes: the lowest acceptance level (the threshold is not what these runs check).
  set_reg MAIN AcceptLevel dword 1
  mkdir -p "$d/takes"
  for t in "$@"; do
    espeak-ng -v en-us+m3 -s 140 --stdout "${t#*=}" | sox -t wav - -r 16000 -c 1 -b 16 -D "$d/takes/${t%%=*}.wav"
  done
  sed "s|@OUT@|$d|g; s|@TAKES@|$d/takes|g" "$SCRIPTS/$script" >"$d/script.txt"
  export VLS_DISPLAY=1024x768x16
  start_x 1024x768 yes
  timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  rc=$?
  stop_x
}
if [ $have_x = yes ] && [ $voix = yes ]; then
  voice_run E10-voice jeux-voix.txt "order-wrong=With a little milk, a coffee, please." \
    "order-right=A coffee with a little milk, please."
  [ $rc -eq 0 ] || fail "E10 voice exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  fins "$d" >"$d/fins.txt"
  "$BIN/evtdump" "$d/suivi.bin" >"$d/events.txt" 2>&1
  # Two spoken answers (the wrong one, then the right one), one check, the end right.
  [ "$(grep -c ' Exo2 ' "$d/events.txt")" -ge 2 ] || fail "E10 voice: fewer than two answers in the journal"
  grep -q "^FinExo2 pourcent=100 etat=6" "$d/fins.txt" || fail "E10 voice: the spoken order did not end right"
  grep -q ' DebutExo2 .*reco=1' "$d/events.txt" || fail "E10 voice: the page was not answered by voice"
  # The results kept: exercise 1 of type 2 at the spoken level's score (twice the raw score).
  resultats "$d" | awk '/^type 2:/ {t = 1; next} /^type/ {t = 0} t && /^  1:/' | grep -q 'best 2.000' ||
    fail "E10 voice: the results do not hold the spoken level's score"
fi
# The same page given first a take that is none of the orders: the panel shows the refusal and the
# page listens again by itself; the right order that follows ends the exercise.
if [ $have_x = yes ] && [ $voix = yes ]; then
  voice_run E10-refusal jeux-refus.txt "unrelated=The weather in the mountains is cold and windy tonight." \
    "order-right=A coffee with a little milk, please."
  [ $rc -eq 0 ] || fail "E10 refusal exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  grep -q "That was not one of the answers" "$d/out.txt" || fail "E10 refusal: the panel never showed the refusal"
  fins "$d" >"$d/fins.txt"
  grep -q "^FinExo2 pourcent=100 etat=6" "$d/fins.txt" || fail "E10 refusal: the take after the refusal did not end the exercise"
  "$BIN/evtdump" "$d/suivi.bin" >"$d/events.txt" 2>&1
  ! grep -qw RecoErreur "$d/events.txt" || fail "E10 refusal: a recognition error event"
fi
# The crossword in sound mode, headless on E10 with the sound written to a file: its clue is heard
# (the file holds more than silence) and the instruction is the sound mode's.
d=$OUT/E10-sound
fresh_user_suivi E10-sound
printf '[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\EXERCISES]\n"CrossWordMode"=dword:00000001\n' \
  >>"$VLS_USER_REGISTRY"
sed "s|@OUT@|$d|g" "$SCRIPTS/jeux-son.txt" >"$d/script.txt"
VLS_HEADLESS=1 VLS_DISPLAY=1024x768x16 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$d/audio.raw \
  timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
rc=$?
[ $rc -eq 0 ] || fail "E10 sound exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
grep -q '^text \[1290\] .*Listen to the current word' "$d/out.txt" || fail "E10 sound: not the sound mode's instruction"
python3 - "$d/audio.raw" <<'PY' || fail "E10 sound: no clue was heard"
import array, sys
a = array.array("h")
data = open(sys.argv[1], "rb").read()
a.frombytes(data[: len(data) // 2 * 2])
sys.exit(0 if a and max(abs(x) for x in a) > 1000 else 1)
PY
finish "exercise-page runs"
