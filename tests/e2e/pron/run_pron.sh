#!/bin/bash
# The pronunciation road of VLS (pron.txt) on E10 and L06, in a window under Xvfb with openbox
# (headless when there is no X server), with takes spoken by espeak-ng: run_pron.sh BIN DEMO OUT.
# Checks the screens met; the scores in the learner's event log (the same sentence 5 or more, the
# word heard, the unrelated sentence and the other word refused: no score of 2 or more, the
# refusal in the panel; a mumbled attempt graded 1 to 3, its curve and bars shown); the marked
# word of the swapped take; that the model's and the take's
# curves are, pixel for pixel at every 4th column, those voicecurves prints for the same files;
# that the exercise's word item's take draws its curve beside the film;
# that the take is in the list; that coming back through the history finds the sentence without
# the takes of the trainer that was left; that the program ends well with no take file left; and
# that a run killed in the middle of a take leaves no half-written take, the next run none at all.
set -u
BIN=$1 DEMO=$2 OUT=$3 HERE=$(cd "$(dirname "$0")" && pwd)
# Leak checks stay with the main road's headless runs: the X and SDL drivers a window loads keep
# allocations in libraries they unload, which the sanitizer cannot name.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
. "$HERE/../lib.sh"
need espeak-ng sox convert python3
mkdir -p "$OUT/takes"
check() { python3 "$HERE/check_pron.py" "$@"; }

# The takes: espeak-ng's 22050 Hz speech taken to the engine's 16 kHz by sox, without dither (a
# learner's microphone is heard at 16 kHz; the engine's own rate change is for odd devices). The
# learner says the model's sentence as the model does (the model's voice and speed), so that the
# same sentence is a take as good as a take can be.
T=$OUT/takes
take() {  # take NAME "VOICE OPTIONS" TEXT ["SOX EFFECTS"]
  espeak-ng $2 -w "$T/$1-22k.wav" "$3" && sox "$T/$1-22k.wav" -D -r 16000 -c 1 -b 16 "$T/$1.wav" ${4:-} &&
    rm -f "$T/$1-22k.wav"
}
MODEL_VOICE="-v en+f3 -s 145"   # the voice of the course's model sentences (assets/democourse/dialogue)
WORD_VOICE="-v en -s 150"       # the voice of the glossary's words (assets/democourse/reference)
take same "$MODEL_VOICE" "Just a glass of water, please."
take other "-v en -s 150" "The weather is nice in London today."
take swap "$MODEL_VOICE" "Only a glass of water, please."
# Mumbled: quiet, fast and dull (a French voice at a third of its loudness, the highs cut), which the
# reply search refuses and the trainer grades aligned to its sentence.
take mumbled "-v fr -s 260 -a 30" "Just a glass of water, please." "lowpass 900"
take word "$WORD_VOICE" "coffee"
take otherword "$WORD_VOICE" "milk"
take apple "$WORD_VOICE" "apple"
take long "$MODEL_VOICE" "Just a glass of water, please. Just a glass of water, please. Just a glass of water, please."
MODEL=$DEMO/ANG10001/LOCU/00121.WAV
[ -f "$MODEL" ] || MODEL=$(find "$DEMO/ANG10001" -ipath '*locu/00121.wav' | head -1)
# Opening a trainer from the chooser replaces the trainer the history kept (the main window keeps
# one entry of a screen class on top): the last back goes home.
want="screen Acc screen CHOP screen Pron screen CHOP screen Pron screen CHOP screen Pron screen CHOP screen Pron screen Acc "

setup_user() {  # setup_user DIR SIZE DEPTH
  local d=$1
  export VLS_USER_REGISTRY=$d/registry.reg VLS_STATE_DIR=$d/state VLS_DATA_DIR=$d/data \
    VLS_CONFIG_DIR=$d/config VLS_RUNTIME_DIR=$d/run VLS_MESSAGE_LOG=$d/messages.log VLS_MSGBOX_REPONSES=1
  export VLS_DEPTH=$3 VLS_DISPLAY=${2}x$3
  "$BIN/mkprofile" Ver35 "$DEMO" >/dev/null
  # Speech at its normal speed, and the day's event log (tracking level 2).
  sed -i 's/^"CoursePath"=.*/&\n"VoiceSpeed"=dword:00000007/' "$VLS_USER_REGISTRY"
  # Synthetic takes: the lowest acceptance level, as before the factory settings.
  sed -i '/^"AcceptLevel"=/d; s/^"CoursePath"=.*/&\n"AcceptLevel"=dword:00000001/' "$VLS_USER_REGISTRY"
  printf '\n[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"TrackingMode"=dword:00000002\n' >> "$VLS_USER_REGISTRY"
}

# The Prononc events of the learner's day as "ITEM SCORE" lines.
scores() {
  local fup jour
  fup=$(find "$1/data" -iname '*.fup' | head -1)
  [ -n "$fup" ] || return 1
  jour=$("$BIN/cfbtool" list "$fup" | awk '$1 == "stream" && $2 ~ /Suivi\/[0-9]+\/Suivi$/ {print $2}' | head -1)
  [ -n "$jour" ] || return 1
  "$BIN/cfbtool" cat "$fup" "$jour" > "$1/events.bin"
  "$BIN/evtdump" "$1/events.bin" > "$1/events.txt" 2>&1
  awk '$3 == "Prononc" {i = ""; s = ""; for (k = 6; k <= NF; ++k) { split($k, a, "="); if (i == "") i = a[2]; else if (s == "") s = a[2] }; print i, s}' "$1/events.txt"
}

# A script's lines between two of its commands in the output.
between() { awk -v a="$2" -v b="$3" 'index($0, a) == 1 {on = 1; next} on && index($0, b) == 1 {exit} on' "$1"; }

run() {  # run NAME SIZE DEPTH WINDOW(yes|no) X Y FILM_X FILM_Y
  local d=$OUT/$1 jeu=E10
  [ "$2" = 640x480 ] && jeu=L06
  local skin=$BIN/${jeu}Pron.ECE
  mkdir -p "$d"
  setup_user "$d" "$2" "$3"
  sed "s|@OUT@|$d|g; s|@TAKES@|$T|g; s|@X@|$5|g; s|@Y@|$6|g; s|@VX@|$7|; s|@VY@|$8|" "$HERE/pron.txt" > "$d/script.txt"
  if [ "$4" = yes ]; then unset VLS_HEADLESS; else export VLS_HEADLESS=1; fi
  timeout 600 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt" &
  local vls=$!
  # The takes' files go with their trainer: each is copied as it appears, for voicecurves.
  mkdir -p "$d/kept"
  while kill -0 $vls 2>/dev/null; do
    for f in $(find "$VLS_DATA_DIR" -name 'KVT*.wav' 2>/dev/null); do
      [ -e "$d/kept/$(basename "$f")" ] || cp "$f" "$d/kept/" 2>/dev/null
    done
    sleep 0.1
  done
  wait $vls
  local rc=$?
  [ $rc -eq 0 ] || fail "$1 exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  [ "$(grep '^screen' "$d/out.txt" | tr '\n' ' ')" = "$want" ] || fail "$1: screens $(grep '^screen' "$d/out.txt" | tr '\n' ' ')"
  [ -z "$(find "$VLS_DATA_DIR" -name 'KVT*')" ] || fail "$1: take files left: $(find "$VLS_DATA_DIR" -name 'KVT*')"
  grep -qx 'text \[1103\] Your takes' "$d/out.txt" || fail "$1: the takes list has no heading: $(grep '^text \[1103\]' "$d/out.txt")"

  # Scores: sentence events carry the course-wide locution 3, word events a glossary index (the
  # exercise's word item "apple" is index 0, the glossary's words said here are others).
  scores "$d" > "$d/scores.txt" || fail "$1: no tracking file with a day's log"
  local -a phrases mots
  phrases=($(awk '$1 == 3 {print $2}' "$d/scores.txt"))
  mots=($(awk '$1 != 3 && $1 != 0 {print $2}' "$d/scores.txt"))
  echo "$1: sentence scores ${phrases[*]}; word scores ${mots[*]}"
  local n=${#phrases[@]}
  [ "$n" -ge 3 ] || fail "$1: sentence takes: ${phrases[*]} (the same sentence, the swapped and the mumbled one)"
  [ "${phrases[0]:-0}" -ge 5 ] || fail "$1: the same sentence scored ${phrases[0]:-nothing}"
  [ "$n" -lt 2 ] || [ "${phrases[$((n - 2))]}" -ge 1 ] || fail "$1: the swapped take was not heard"
  # A weak attempt: graded, and low.
  [ "$n" -lt 1 ] || { [ "${phrases[$((n - 1))]}" -ge 1 ] && [ "${phrases[$((n - 1))]}" -le 3 ]; } ||
    fail "$1: the mumbled take scored ${phrases[$((n - 1))]}"
  [ "$n" -le 3 ] || [ "${phrases[1]}" -lt 2 ] || fail "$1: the unrelated sentence scored ${phrases[1]}"
  [ "${mots[0]:-0}" -ge 2 ] || fail "$1: the word was not heard: ${mots[0]:-nothing}"
  [ "${#mots[@]}" -le 1 ] || [ "${mots[1]}" -lt 2 ] || fail "$1: the other word scored ${mots[1]}"
  between "$d/out.txt" "say $T/other.wav" "say $T/swap.wav" | grep -q 'not one of the answers' ||
    fail "$1: no refusal for the unrelated sentence"
  between "$d/out.txt" "say $T/otherword.wav" "command 3810" | grep -q 'not one of the answers' ||
    fail "$1: no refusal for the other word"

  # The phonetic film of the exercise's first word item: a click on it shows its explanation in
  # the list's place; a click beside it hides it again.
  local films
  films=$(between "$d/out.txt" "shot $d/videomode.png" "command 3784" | grep '^text')
  echo "$films" | head -1 | grep -q 'apple' || fail "$1: the film's explanation did not show: $(echo "$films" | head -1)"
  [ "$(echo "$films" | tail -1)" = "text" ] || fail "$1: the explanation stayed: $(echo "$films" | tail -1)"

  # The exercise's word item: its take (a short word whose first vowel hides its fundamental) is
  # heard and draws its curve.
  [ "$(awk '$1 == 0 {print $2}' "$d/scores.txt" | tail -n 1)" -ge 2 ] 2>/dev/null || fail "$1: the word item's take was not heard"
  check drawn "$d/apple.png" "$BIN/ecedump" "$skin" 1124 > "$d/check.txt" || fail "$1: the word item's take: $(cat "$d/check.txt")"

  # The pictures: both curves as voicecurves prints them, the take in the list, the marked word.
  check curves "$d/same.png" "$BIN/ecedump" "$skin" 1123 "$BIN/voicecurves" "$MODEL" > "$d/check.txt" ||
    fail "$1: the model's curve: $(cat "$d/check.txt")"
  # The first take's file: the smallest number of the run's takes.
  local prise
  prise=$(ls "$d/kept" | sort -t- -k2 -n | head -1)
  if [ -z "$prise" ]; then
    fail "$1: no take file was seen"
  else
    check curves "$d/same.png" "$BIN/ecedump" "$skin" 1124 "$BIN/voicecurves" "$d/kept/$prise" "$MODEL" > "$d/check.txt" ||
      fail "$1: the take's curve: $(cat "$d/check.txt")"
  fi
  local barres
  barres=$(check bars "$d/same.png" "$BIN/ecedump" "$skin" 0)
  [ "$barres" = "${phrases[0]:-none}" ] || fail "$1: the take's row shows $barres bars for a score of ${phrases[0]:-none}"
  # (On the same sentence the engine may single out its worst word: "of", which espeak-ng's English
  # says otherwise than the American model, often is.)
  local marque
  marque=$(check marked "$d/swap.png" "$BIN/ecedump" "$skin") || fail "$1: the swapped take marks no word"
  echo "$1: $marque"
  # "Just", said "Only", is the first of six words: it starts the text.
  awk -v m="$marque" 'BEGIN {split(m, a, " "); exit !(a[4] <= 0.05 && a[6] < 0.3)}' ||
    fail "$1: the marked word is not the first: $marque"
  # The mumbled take: its curve beside the model's (that of one of the takes after the first: a
  # refused take keeps no file) and its row with its bars.
  local f shown=
  for f in $(ls "$d/kept" | sort -t- -k2 -n | tail -n +2); do
    check curves "$d/mumbled.png" "$BIN/ecedump" "$skin" 1124 "$BIN/voicecurves" "$d/kept/$f" "$MODEL" > "$d/check.txt" &&
      shown=$f && break
  done
  [ -n "$shown" ] || fail "$1: the mumbled take's curve is that of no take file after the first"
  # Its row is the last: a refused take has none.
  barres=$(check bars "$d/mumbled.png" "$BIN/ecedump" "$skin" $((n - 1)))
  [ "$barres" = "${phrases[$((n - 1))]:-none}" ] || fail "$1: the mumbled take's row shows $barres bars for ${phrases[$((n - 1))]:-none}"
  # Back in the sentence's trainer: its model again, no take, an empty list.
  check curves "$d/back.png" "$BIN/ecedump" "$skin" 1123 "$BIN/voicecurves" "$MODEL" > "$d/check.txt" ||
    fail "$1: back: the model's curve: $(cat "$d/check.txt")"
  check blank "$d/back.png" "$BIN/ecedump" "$skin" 1124 > "$d/check.txt" || fail "$1: back: $(cat "$d/check.txt")"
  [ "$(check bars "$d/back.png" "$BIN/ecedump" "$skin" 0)" = 0 ] || fail "$1: back: the list still shows a take"
}

# A run killed in the middle of a take: every take file there is whole; the next run clears them.
killed() {  # killed NAME SIZE DEPTH
  local d=$OUT/$1
  mkdir -p "$d"
  setup_user "$d" "$2" "$3"
  export VLS_HEADLESS=1
  printf 'idle\ntype Ada\nkey Return\nidle\ncommand 3790\nidle\ncommand 1180\nidle\ncommand 1187\nidle\nsay %s\nwait 60000\nquit\n' \
    "$T/long.wav" > "$d/script.txt"
  "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt" &
  local pid=$! n=0
  # Killed as soon as the engine starts writing the take.
  while [ $n -lt 1200 ] && [ -z "$(find "$VLS_DATA_DIR" -name 'KVT*' 2>/dev/null | head -1)" ]; do
    sleep 0.05
    n=$((n + 1))
  done
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  [ $n -lt 1200 ] || fail "$1: no take was being written"
  local f
  for f in $(find "$VLS_DATA_DIR" -name 'KVT*.wav'); do
    python3 - "$f" <<'EOF' || fail "$1: a half-written take: $f"
import struct, sys, os
b = open(sys.argv[1], "rb").read()
ok = len(b) >= 44 and b[:4] == b"RIFF" and struct.unpack("<I", b[4:8])[0] + 8 == len(b) and b[8:12] == b"WAVE"
sys.exit(0 if ok else 1)
EOF
  done
  find "$VLS_DATA_DIR" -name 'KVT*' > "$d/left.txt"
  printf 'idle\ntype Ada\nkey Return\nidle\ncommand 3790\nidle\ncommand 1180\nidle\ncommand 1187\nidle\ncommand 3785\nidle\nquit\n' > "$d/script2.txt"
  timeout 300 "$BIN/VLS" --script "$d/script2.txt" >"$d/out2.txt" 2>"$d/err2.txt" || fail "$1: the next run: $(tail -n 3 "$d/err2.txt")"
  [ -z "$(find "$VLS_DATA_DIR" -name 'KVT*')" ] || fail "$1: the next run left $(find "$VLS_DATA_DIR" -name 'KVT*')"
}

if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  for s in "E10 1024x768 16 200 172 458 360" "L06 640x480 8 120 108 287 225"; do
    read -r name size depth x y vx vy <<<"$s"
    start_x "$size" yes
    run "$name-openbox" "$size" "$depth" yes "$x" "$y" "$vx" "$vy"
    stop_x
  done
else
  skip_part "Xvfb or openbox missing: headless runs only"
  run E10-headless 1024x768 16 no 200 172 458 360
  run L06-headless 640x480 8 no 120 108 287 225
fi
killed killed 1024x768 16
finish "pronunciation road"
