#!/usr/bin/env bash
# The exercise screen as a learner meets it, in a real window under Xvfb with openbox, on E10 and
# L06 (VLS_SEED fixes the shuffles and the first choices): home -> exercises; the first exercise
# of the demo course shows and its clock runs (two shots seconds apart differ on the clock); a
# right answer plays a praise sound and the other-exercise button brings the next exercise; a
# wrong one ends with the solution and a reproach sound (both sounds found in what SDL's disk
# driver wrote); leaving for the reference book and coming back, and leaving for home and opening
# the exercises again, keep the results; the learner's event log holds the exercise events with
# their scores. Then a course whose exercise file was cut short: the learner is told which file
# cannot be read and the next exercise shows.
#   run_exo.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
SCRIPTS=$(cd "$(dirname "$0")/exo" && pwd)
HERE=$SCRIPTS
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 VLS_SEED=7
. "$(dirname "$0")/lib.sh"
need_x

# The demo course with its sentence-ordering file cut short before exercise 2, which the index
# still announces.
cp -r "$DEMO" "$OUT/demo-damaged"
enf=$OUT/demo-damaged/ANG10001/EXERCICE/Type2.enf
awk '/^\{002\}/ { exit } { print }' "$enf" >"$enf.cut" && mv "$enf.cut" "$enf"

# A fresh user whose tracking keeps every event and whose exercises are timed (20 units).
fresh_user_exo() {
  fresh_user "$1" "" "${2:-$DEMO}"
  local k="[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35"
  printf '%s\\PRO]\n"TrackingMode"=dword:00000002\n%s\\MAIN]\n"TimingEnable"=dword:00000001\n"Timing"=dword:00000014\n' \
    "$k" "$k" >>"$VLS_USER_REGISTRY"
  # The pages answered by hand: the factory profile has recognition on, which offers only the
  # sentence orders that can be spoken and takes the answer by voice.
  set_reg MAIN RecoEnable dword 0
}

# The day's events of the learner's tracking files, as evtdump prints them.
events() {
  local f flux
  while IFS= read -r f; do
    while IFS= read -r flux; do
      "$BIN/cfbtool" cat "$f" "$flux" >"$1/flux.bin" 2>/dev/null && "$BIN/evtdump" "$1/flux.bin" 2>&1
    done < <("$BIN/cfbtool" list "$f" 2>/dev/null | awk '$1 == "stream" && $2 ~ /\/Suivi\/[^/]+\/Suivi$/ { print $2 }')
  done < <(find "$1/data" -type f -iname '*.fup' 2>/dev/null)
}

# The progress text (window 1295) of the run's N-th "text" line.
texte() { grep '^text' "$1/out.txt" | sed -n "$2p" | sed 's/^text \[1295\] //'; }

# The number of pixels that differ between two shots inside a rectangle (WxH+X+Y).
ecart() {  # ecart A.png B.png GEOMETRY
  convert "$1" -crop "$3" +repage "$1.crop.png" && convert "$2" -crop "$3" +repage "$2.crop.png" || { echo error; return; }
  compare -metric AE "$1.crop.png" "$2.crop.png" null: 2>&1
  rm -f "$1.crop.png" "$2.crop.png"
}

run() {  # run DIR SIZE SCRIPT
  start_x "$2" yes
  timeout 300 "$BIN/VLS" --script "$3" >"$1/out.txt" 2>"$1/err.txt"
  local rc=$?
  stop_x
  [ $rc -eq 0 ] || fail "$(basename "$1") exited $rc: $(tail -n 3 "$1/out.txt" "$1/err.txt")"
}

for set in E10:1024x768:16:1 L06:640x480:8:0.625; do
  IFS=: read -r name size depth scale <<<"$set"
  export VLS_DISPLAY=${size}x$depth
  # The clock's plate (736, 82, 152 x 44 at 1024 x 768) at the display set's scale.
  clock=$(awk -v s="$scale" 'BEGIN { printf "%dx%d+%d+%d", 152 * s, 44 * s, 736 * s, 82 * s }')

  # ---- the learner's way through the screen
  d=$OUT/$name
  fresh_user_exo "$name"
  start_audio "$d"
  run "$d" "$size" "$(make_script "exo-$name.txt" "$d")"
  stop_audio "$d"
  [ "$(grep '^screen' "$d/out.txt" | tr '\n' ' ')" = "screen Exo screen GraDi screen Exo screen Exo " ] ||
    fail "$name: screens $(grep '^screen' "$d/out.txt" | tr '\n' ' ')"
  # The clock runs.
  a=$(ecart "$d/first.png" "$d/clock.png" "$clock")
  [ "$a" -gt 0 ] 2>/dev/null || fail "$name: the clock did not move in three seconds ($a)"
  # Praise after the right answer, then a reproach after the wrong one.
  good=$("$HERE/holds_sound.py" "$d/audio.raw" "$BIN"/GOOD[0-9]*.WAV | head -1)
  bad=$("$HERE/holds_sound.py" "$d/audio.raw" "$BIN"/BAD[0-9]*.WAV | head -1)
  [ -n "$good" ] || fail "$name: no praise sound played"
  [ -n "$bad" ] || fail "$name: no reproach sound played"
  [ -n "$good" ] && [ -n "$bad" ] && [ "${good##* }" -lt "${bad##* }" ] || fail "$name: praise ($good) not before reproach ($bad)"
  # Progress: none succeeded, one after the right answer, kept when coming back twice.
  for want in "1: 0/ 2" "2: 1/ 2" "3: 1/ 2" "5: 1/ 2"; do
    got=$(texte "$d" "${want%%:*}")
    [ "$got" = "${want#*: }" ] || fail "$name: progress text ${want%%:*} is '$got', not '${want#*: }'"
  done
  # The page read back from the view history still shows its solution.
  # The page itself (the clock's bar may move a pixel: a page read back keeps its share of time).
  screen=$(awk -v s="$scale" 'BEGIN { printf "%dx%d+%d+%d", 976 * s, 552 * s, 24 * s, 128 * s }')
  [ "$(ecart "$d/solution.png" "$d/back.png" "$screen")" = 0 ] ||
    fail "$name: the exercise screen came back from the reference book looking different"
  tabs=$(grep '^text \[2052\]' "$d/out.txt" | sed 's/^text \[2052\] //' | tr '\n' '|')
  [ "$tabs" = "Missing word|Picture and word|Crossword|" ] || fail "$name: the tabs clicked opened '$tabs'"
  events "$d" >"$d/events.txt"
  for want in "DebutExo2 .*numero=2" "Exo2 " "FinExo2 .*pourcent=100 etat=6" "DebutExo2 .*numero=1" \
    "FinExo2 .* etat=5"; do
    grep -q "$want" "$d/events.txt" || fail "$name: no '$want' in the event log"
  done

  # ---- a course whose type-2 file was cut before its second exercise
  d=$OUT/$name-damaged
  fresh_user_exo "$name-damaged" "$OUT/demo-damaged"
  run "$d" "$size" "$(make_script exo-damaged.txt "$d")"
  grep -q "Type2.enf" "$VLS_MESSAGE_LOG" 2>/dev/null || fail "$name damaged: no message naming Type2.enf"
  [ "$(grep '^screen' "$d/out.txt" | tr '\n' ' ')" = "screen Exo " ] ||
    fail "$name damaged: screens $(grep '^screen' "$d/out.txt" | tr '\n' ' ')"
  [ "$(texte "$d" 1)" = "0/ 2" ] || fail "$name damaged: progress text '$(texte "$d" 1)'"
  events "$d" >"$d/events.txt"
  grep -q "DebutExo2 .*numero=1" "$d/events.txt" || fail "$name damaged: exercise 1 did not follow"
  grep -q "DebutExo2 .*numero=2" "$d/events.txt" && fail "$name damaged: exercise 2 started"
done
finish "exercise-screen runs"
