#!/usr/bin/env bash
# The demo course's spoken dialogue in the real VLS under Xvfb with openbox, answered by takes that
# espeak-ng speaks (another voice than the course's):
#  - E10, two runs through two branches to the end: the learner's tracking events with their
#    replies, steps and percents, the saved session, and each recording equal to its take in the
#    form the recognition front keeps it (16 kHz takes, so the samples are compared as decoded);
#  - E10, the second learner again: the replay asked on the statistics screen plays the learner's
#    recordings (SDL's disk audio) and writes no dialogue event;
#  - L06, click mode: the clicked replies' locutions are played, nothing is recorded;
#  - E10, the window closed from outside (window manager, interrupt, hang-up): the session kept.
#   run_dialogue.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
HERE=$(cd "$(dirname "$0")" && pwd)
# Leak checks stay with the main road's headless runs: the X and SDL drivers a window loads keep
# allocations in libraries they unload, which the sanitizer cannot name.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
. "$HERE/lib.sh"
need Xvfb openbox espeak-ng sox python3 xdotool
mkdir -p "$OUT/takes"
COURSE=$DEMO/ANG10001

# The takes: the learner's sentences, one unrelated sentence and a silent one, at the engine's
# rate (16 kHz mono, no dither), so that the engine takes their samples as they are.
T=$OUT/takes
say() {
  espeak-ng -v en-us+m3 -s 140 -w "$T/$1-22k.wav" "$2"
  sox -D "$T/$1-22k.wav" -r 16000 -c 1 -b 16 "$T/$1.wav"
  rm -f "$T/$1-22k.wav"
}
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
sox -n -r 16000 -b 16 -c 1 "$T/silence.wav" trim 0 2.5
# A room's noise with nobody speaking, as a microphone picks it up: no reply, only "listen again".
sox -n -r 16000 -b 16 -c 1 "$T/room.wav" synth 2.5 pinknoise vol 0.05

# The user's settings: speech at its normal speed, the day's event log (tracking level 2).
# The takes are synthetic voices: the acceptance level stays at the lowest, as these runs check the
# events and recordings, not the threshold.
settings() {
  sed -i 's/^"CoursePath"=.*/&\n"VoiceSpeed"=dword:00000007/' "$VLS_USER_REGISTRY"
  set_reg MAIN AcceptLevel dword 1
  printf '\n[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"TrackingMode"=dword:00000002\n' >> "$VLS_USER_REGISTRY"
}

run() {  # run DIR SCRIPT DISPLAY_SET [LAST_SCREEN]
  local u=$1 size=${3%x*} last=${4:-Synth}
  sed "s|@OUT@|$u|g; s|@TAKES@|$T|g" "$SCRIPTS/$2" > "$u/script.$2"
  start_x "$size" yes
  VLS_DISPLAY=$3 timeout 600 "$BIN/VLS" --script "$u/script.$2" >"$u/out.$2" 2>"$u/err.$2"
  local rc=$?
  stop_x
  [ $rc -eq 0 ] || fail "$2 exited $rc: $(tail -n 3 "$u/out.$2" "$u/err.$2")"
  grep -q '^screen Dial' "$u/out.$2" || fail "$2: the dialogue screen did not open ($(grep '^screen' "$u/out.$2" | tr '\n' ' '))"
  grep '^screen' "$u/out.$2" | tail -1 | grep -q "screen $last" ||
    fail "$2: the last screen is $(grep '^screen' "$u/out.$2" | tail -1), not $last"
}

# The day's event log of the user in DIR, as evtdump prints it, into FILE.
events() {  # events DIR FILE
  local fup jour
  fup=$(find "$1/data" -iname '*.fup' | head -1)
  jour=$([ -n "$fup" ] && "$BIN/cfbtool" list "$fup" | awk '$1 == "stream" && $2 ~ /Suivi\/[0-9]+\/Suivi$/ {print $2}' | head -1)
  if [ -z "$jour" ]; then
    fail "$(basename "$1"): no tracking file with a day's log"
    : > "$2"
    return
  fi
  "$BIN/cfbtool" cat "$fup" "$jour" > "$2.bin"
  "$BIN/evtdump" "$2.bin" > "$2" 2>&1 || fail "$(basename "$1"): evtdump failed"
}
dialogue_events() { grep -cwE 'DebutDialogue|QuestionDialogue|ReponseDialogue|FinDialogue' "$1"; }

# The events of a recognised run: one start and one end, the questions in order, the replies and
# steps in order, each with a percent of the score table above 0 (the threshold is at least 1).
check_events() {  # check_events DIR FILE QUESTIONS REPLIES
  local name q r bad
  name=$(basename "$1")
  for e in DebutDialogue QuestionDialogue ReponseDialogue FinDialogue; do
    grep -qw "$e" "$2" || fail "$name: no $e event"
  done
  [ "$(grep -cw DebutDialogue "$2")" = 1 ] && [ "$(grep -cw FinDialogue "$2")" = 1 ] ||
    fail "$name: not one start and one end of the dialogue"
  q=$(grep -w QuestionDialogue "$2" | sed -n 's/.* question=\([0-9]*\).*/\1/p' | tr '\n' ' ')
  [ "$q" = "$3" ] || fail "$name: questions '$q', expected '$3'"
  r=$(grep -w ReponseDialogue "$2" | sed -n 's/.* reponse=\([0-9]*\) etape=\([0-9]*\).*/\1.\2/p' | tr '\n' ' ')
  [ "$r" = "$4" ] || fail "$name: replies and steps '$r', expected '$4'"
  bad=$(grep -w ReponseDialogue "$2" | sed -n 's/.* pourcent=\([0-9]*\).*/\1/p' | grep -vxE '14|28|42|57|71|85|100')
  [ -z "$bad" ] || fail "$name: reply percents outside the score table's accepted part: $bad"
  # A take where nothing was heard (the silence, the room's noise) is no recognition error.
  ! grep -w RecoErreur "$2" | grep -qw 'erreur=1' || fail "$name: \"nothing heard\" recorded as an error"
}

check_recordings() {  # check_recordings DIR NAME=TAKE...
  local u=$1 wav
  shift
  find "$u/data" -name script.kvt | grep -q . || fail "$(basename "$u"): no saved session"
  wav=$(find "$u/data" -type d -iname wav | head -1)
  if [ -z "$wav" ]; then
    fail "$(basename "$u"): no recordings folder"
    return
  fi
  python3 "$HERE/dialogue_audio.py" recordings "$wav" "$T" "$@" > "$u/recordings.txt" 2>&1 ||
    fail "$(basename "$u"): recordings: $(tr '\n' ';' < "$u/recordings.txt")"
}

# A recognised run on E10 by a new learner: its events, its session and its recordings.
branch() {  # branch NAME SCRIPT QUESTIONS REPLIES RECORDING=TAKE...
  local u=$OUT/$1 script=$2 questions=$3 replies=$4
  shift 4
  fresh_user "$(basename "$u")"
  settings
  run "$u" "$script" 1024x768x16
  events "$u" "$u/events.txt"
  check_events "$u" "$u/events.txt" "$questions" "$replies"
  check_recordings "$u" "$@"
}
# First branch: nothing -> 3; room noise, refused, silence, order -> 2; no -> 3; card -> 4; goodbye.
branch branch-a dialogue-a.txt "1 3 2 3 4 " "3.1 3.1 2.1 1.1 1.1 " Q1R3P1=q1-nothing Q3R3P1=q3-order \
  Q2R2P1=q2-no Q3R1P1=q3-card "Q4R1P1=q4-goodbye|q4-goodbye2"
# The room's noise, said first at question 3: what the screen shows once it is heard holds no refusal.
noise=$(awk '/^say .*\/room\.wav$/ {on = 1; next} on && /^say / {exit} on' "$OUT/branch-a/out.dialogue-a.txt")
echo "$noise" | grep -q '^text' || fail "branch-a: no text printed after the room's noise"
! echo "$noise" | grep -q 'not one of the answers' || fail "branch-a: a refusal shown for the room's noise"
# Second branch: water -> 2; yes, cake -> 3; cash, here, keep -> 4; thanks, soon.
branch branch-b dialogue-b.txt "1 2 3 4 " "2.1 1.1 1.2 2.1 2.2 2.3 2.1 2.2 " Q1R2P1=q1-water Q2R1P1=q2-yes \
  Q2R1P2=q2-cake Q3R2P1=q3-cash Q3R2P2=q3-here Q3R2P3=q3-keep Q4R2P1=q4-thanks Q4R2P2=q4-soon
B=$OUT/branch-b

# ---- E10, the second learner again: the statistics screen's replay.
start_audio "$B"
run "$B" dialogue-replay.txt 1024x768x16
stop_audio "$B"
grep -q '^screen Dial' "$B/out.dialogue-replay.txt" || fail "replay: the statistics screen did not replay the dialogue"
wav=$(find "$B/data" -type d -iname wav | head -1)
if [ -n "$wav" ]; then
  # The learner's own voice, not the course's model locutions.
  python3 "$HERE/dialogue_audio.py" holds "$B/audio.raw" "$wav"/Q*R*P*.wav "$COURSE/QUESTION/001.WAV" \
    "$COURSE/REPONSE/0012.WAV" "$COURSE/REPONSE/0021.WAV" "$COURSE/REPONSE/0032.WAV" > "$B/replay.txt" ||
    fail "replay: $(tr '\n' ';' < "$B/replay.txt")"
  python3 "$HERE/dialogue_audio.py" lacks "$B/audio.raw" "$COURSE/LOCU/00121.WAV" "$COURSE/LOCU/00321.WAV" \
    > "$B/replay-model.txt" || fail "replay: $(tr '\n' ';' < "$B/replay-model.txt")"
fi
events "$B" "$B/events-after.txt"
[ "$(dialogue_events "$B/events.txt")" = "$(dialogue_events "$B/events-after.txt")" ] ||
  fail "replay: dialogue events before $(dialogue_events "$B/events.txt"), after $(dialogue_events "$B/events-after.txt")"
grep -qw DebutCours "$B/events-after.txt" && [ "$(grep -cw DebutCours "$B/events-after.txt")" -gt "$(grep -cw DebutCours "$B/events.txt")" ] ||
  fail "replay: the second run's events are not in the log"

# ---- L06, click mode: reply 1 of question 1 clicked in two steps, then reply 1 of question 2.
C=$OUT/click-L06
fresh_user click-L06
settings
printf '\n[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\EXERCISES]\n"DialogMode"=dword:00000001\n' >> "$VLS_USER_REGISTRY"
start_audio "$C"
run "$C" dialogue-click.txt 640x480x8 Dial
stop_audio "$C"
python3 "$HERE/dialogue_audio.py" holds "$C/audio.raw" "$COURSE/QUESTION/001.WAV" "$COURSE/LOCU/00111.WAV" \
  "$COURSE/LOCU/00112.WAV" "$COURSE/REPONSE/0011.WAV" "$COURSE/QUESTION/002.WAV" "$COURSE/LOCU/00211.WAV" \
  "$COURSE/LOCU/00212.WAV" "$COURSE/REPONSE/0021.WAV" > "$C/played.txt" || fail "click: $(tr '\n' ';' < "$C/played.txt")"
# The locutions of the replies not clicked are not spoken.
python3 "$HERE/dialogue_audio.py" lacks "$C/audio.raw" "$COURSE/LOCU/00121.WAV" "$COURSE/LOCU/00131.WAV" \
  "$COURSE/LOCU/00221.WAV" > "$C/not-played.txt" || fail "click: $(tr '\n' ';' < "$C/not-played.txt")"
events "$C" "$C/events.txt"
q=$(grep -w QuestionDialogue "$C/events.txt" | sed -n 's/.* question=\([0-9]*\).*/\1/p' | tr '\n' ' ')
[ "$q" = "1 2 3 " ] || fail "click: questions '$q'"
! grep -qw ReponseDialogue "$C/events.txt" || fail "click: a reply event without recognition"
[ -z "$(find "$C/data" -name 'Q*R*P*.wav')" ] || fail "click: recordings without recognition"
find "$C/data" -name script.kvt | grep -q . || fail "click: no saved session"

# ---- E10, the window closed from outside after a reply is heard: by the window manager (openbox's
# Alt+F4), by an interrupt from the terminal and by its hang-up. Each ends the program as its own
# close does: the session is saved and the dialogue's end is logged.
for how in altf4 int hup; do
  u=$OUT/close-$how
  fresh_user "close-$how"
  settings
  sed "s|@OUT@|$u|g; s|@TAKES@|$T|g" "$SCRIPTS/dialogue-close.txt" > "$u/script.txt"
  start_x 1024x768 "$([ $how = altf4 ] && echo yes || echo no)"
  # A job started in the background would have its interrupt ignored; a terminal's is not.
  # (exec: the job's own process is VLS, not a shell around it.)
  (VLS_DISPLAY=1024x768x16 exec python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
    "$BIN/VLS" --script "$u/script.txt" >"$u/out.txt" 2>"$u/err.txt") &
  pid=$!
  for _ in $(seq 1200); do
    [ "$(sed -n '/^until Are you paying/,$p' "$u/out.txt" | grep -c '^idle')" -ge 1 ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if [ $how = altf4 ]; then
    win=$(xdotool search --pid $pid 2>/dev/null | head -1)
    xdotool windowactivate --sync "$win" 2>/dev/null
    xdotool key --clearmodifiers alt+F4
  else
    kill -"${how^^}" $pid
  fi
  for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then
    fail "close-$how: VLS still runs a minute after the close"
    kill -KILL $pid
  fi
  wait $pid
  rc=$?
  stop_x
  [ $rc -eq 0 ] || fail "close-$how: VLS ended with $rc ($(tail -n 2 "$u/out.txt" "$u/err.txt" | tr '\n' ' '))"
  find "$u/data" -name script.kvt | grep -q . || fail "close-$how: the session was not saved"
  events "$u" "$u/events.txt"
  grep -qw FinDialogue "$u/events.txt" || fail "close-$how: the dialogue's end was not logged"
done

finish "dialogue runs"
