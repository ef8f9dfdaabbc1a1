#!/usr/bin/env bash
# The demo course's spoken dialogue in the real VLS under Xvfb with openbox, answered by takes that
# espeak-ng speaks (another voice than the course's): two runs through two branches to the end,
# then the learner's tracking events, saved session and recordings are checked.
#   run_dialogue.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
# Leak checks stay with the main road's headless runs: the X and SDL drivers a window loads keep
# allocations in libraries they unload, which the sanitizer cannot name.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
rm -rf "$OUT"
mkdir -p "$OUT/takes"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for p in Xvfb openbox espeak-ng sox; do
  command -v $p >/dev/null || { echo "SKIP: $p missing"; exit 0; }
done

# The takes: the learner's sentences, one unrelated sentence and a silent one.
T=$OUT/takes
say() { espeak-ng -v en-us+m3 -s 140 -w "$T/$1.wav" "$2"; }
say q1-nothing "Nothing for me, thank you."
say q1-water "Just a glass of water, please."
say q2-no "No, thank you."
say q2-yes "Yes, please."
say q2-cake "A slice of apple cake."
say q3-order "Sorry, I would like to order something else."
say q3-card "Yes, by card."
say q3-cash "No, I will pay in cash."
say q3-here "Here you are."
say q3-keep "Keep the change."
say q4-goodbye "Goodbye, and thank you!"
say q4-goodbye2 "Goodbye and thank you."
say q4-thanks "Thanks."
say q4-soon "See you soon."
say unrelated "The weather in the mountains is cold and windy tonight."
sox -n -r 22050 -b 16 -c 1 "$T/silence.wav" trim 0 2.5

run() {  # run NAME SCRIPT
  local u=$OUT/$1
  mkdir -p "$u"
  export VLS_USER_REGISTRY=$u/registry.reg VLS_STATE_DIR=$u/state VLS_DATA_DIR=$u/data \
    VLS_CONFIG_DIR=$u/config VLS_RUNTIME_DIR=$u/run VLS_MESSAGE_LOG=$u/messages.log VLS_MSGBOX_REPONSES=1
  unset VLS_HEADLESS
  "$BIN/mkprofile" Ver35 "$DEMO" >/dev/null
  # Speech at its normal speed, and the day's event log (tracking level 2).
  sed -i 's/^"CoursePath"=.*/&\n"VoiceSpeed"=dword:00000007/' "$VLS_USER_REGISTRY"
  printf '\n[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"TrackingMode"=dword:00000002\n' >> "$VLS_USER_REGISTRY"
  sed "s|@OUT@|$u|g; s|@TAKES@|$T|g" "$SCRIPTS/$2" > "$u/script.txt"
  local n=$((70 + RANDOM % 100))
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  local wm=$!
  sleep 0.5
  VLS_DISPLAY=1024x768x16 timeout 600 "$BIN/VLS" --script "$u/script.txt" >"$u/out.txt" 2>"$u/err.txt"
  local rc=$?
  kill $wm $xvfb 2>/dev/null
  wait $wm $xvfb 2>/dev/null
  unset DISPLAY
  [ $rc -eq 0 ] || fail "$1 exited $rc: $(tail -3 "$u/out.txt" "$u/err.txt")"
  grep -q '^screen Dial' "$u/out.txt" || fail "$1: the dialogue screen did not open ($(grep '^screen' "$u/out.txt" | tr '\n' ' '))"
  grep '^screen' "$u/out.txt" | tail -1 | grep -q 'screen Synth' || fail "$1: the dialogue did not end on the statistics screen"
  # The events and their percents, the session and the recordings.
  local fup jour
  fup=$(find "$u/data" -iname '*.fup' | head -1)
  jour=$([ -n "$fup" ] && "$BIN/cfbtool" list "$fup" | awk '$1 == "stream" && $2 ~ /Suivi\/[0-9]+\/Suivi$/ {print $2}' | head -1)
  if [ -z "$jour" ]; then
    fail "$1: no tracking file with a day's log"
  else
    "$BIN/cfbtool" cat "$fup" "$jour" > "$u/events.bin"
    "$BIN/evtdump" "$u/events.bin" > "$u/events.txt" 2>&1
    for e in DebutDialogue QuestionDialogue ReponseDialogue FinDialogue; do
      grep -q "$e" "$u/events.txt" || fail "$1: no $e event"
    done
  fi
  find "$u/data" -name script.kvt | grep -q . || fail "$1: no saved session"
  find "$u/data" -name 'Q*R*P*.wav' | grep -q . || fail "$1: no recordings"
}

run branch-a dialogue-a.txt
run branch-b dialogue-b.txt
[ $failures -eq 0 ] && echo "dialogue runs: all passed" || echo "dialogue runs: $failures failures"
[ $failures -eq 0 ]
