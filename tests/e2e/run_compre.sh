#!/usr/bin/env bash
# The comprehension form of the demo course's dialogue and the slide show, on E10 and L06, in a
# window under Xvfb with openbox and in the headless twin. A learner with DialogQCMEnable opens the
# dialogue: the first question proposes the false-answer count + 1 answers; a take of a false one
# turns it red (percent 0), a take of the right one scores and leads on; the tool bar's dialogue
# button on the dialogue opens the slide show, back from it gives the dialogue as it was; a
# thumbnail opens its question in place of the dialogue kept in the history, so back then leads
# home; the ten questions fill the first strip and two cells of the second, whose thumbnail opens
# question 9. The proposals are drawn with VLS_SEED fixed, so the takes are known (and a redraw would
# give the same proposals, so this shows the screen coming back, not the draw being kept); the tracking
# journal (evtdump) must hold the events with their percents.
#   run_compre.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
. "$(dirname "$0")/lib.sh"
# Leak checks stay with the main road's headless runs (see run_jeux.sh).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} VLS_SEED=10
need espeak-ng sox convert
headless_only_without_x
[ -f "$DEMO/ANG10001/QcmAnswe.lst" ] || { echo "FAIL: the demo course has no QcmAnswe.lst"; exit 1; }

# The learner's takes, in another voice than the course's, at 16 kHz mono without dither.
T=$OUT/takes
mkdir -p "$T"
take() { spoken_take en-us+m3 140 "$T/$1.wav" "$2"; }
take card "Yes, by card."
take water "Just a glass of water, please."

# The screen's own text windows of the Nth "text" line (from 1), one a line without their ids; the
# title bar's and the recording panel's (20xx) are left out, and with a third argument also the
# message window (1051), whose last message may still show while the next question starts.
fenetres() {
  grep '^text' "$1/out.txt" | sed -n "$2p" | sed 's/^text//; s/ \[\([0-9]*\)\] /\n\1\t/g' |
    awk -F '\t' -v sans="${3:-}" '$1 !~ /^20/ && !(sans != "" && $1 == 1051) && $2 != "" { print $2 }'
}
# The first locutions of the demo course's replies: what a proposal window begins with.
PREMIERES=("A coffee, please." "Just a glass of water, please." "Nothing for me, thank you." "Yes, please."
  "No, thank you." "Yes, by card." "No, I will pay in cash." "Sorry, I would like to order something else."
  "Goodbye, and thank you!" "Thanks.")
propositions() {  # propositions DIR N: how many proposals the Nth text shows
  local n=0 l p
  while IFS= read -r l; do
    for p in "${PREMIERES[@]}"; do [ "$l" = "$p" ] && n=$((n + 1)); done
  done < <(fenetres "$1" "$2")
  echo $n
}
# Pixels of a colour (within 12 %) in a rectangle of a shot, given at 1024 x 768 places.
compter() {  # compter FILE X Y W H WIDTH RRGGBB
  local x=$2 y=$3 w=$4 h=$5
  [ "$6" = 640 ] && x=$((x * 5 / 8)) y=$((y * 5 / 8)) w=$((w * 5 / 8)) h=$((h * 5 / 8))
  convert "$1" -crop "${w}x$h+$x+$y" +repage -fuzz 12% -fill black +opaque "#$7" -fill white -opaque "#$7" \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The journal of the learner's day, through evtdump.
journal() {
  tracking_stream "$1" 'Suivi/[0-9]+/Suivi$' "$1/journal.bin" && "$BIN/evtdump" "$1/journal.bin"
}

for set in E10:1024x768:16:3 L06:640x480:8:4; do
  IFS=: read -r name size depth faux <<<"$set"
  width=${size%x*}
  export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth
  for mode in headless window; do
    [ $mode = window ] && [ $have_x = no ] && continue
    d=$OUT/$name-$mode
    fresh_user "$name-$mode"
    set_reg EXERCISES DialogQCMEnable dword 1
    set_reg EXERCISES DialogNbFalse dword "$faux"
    set_reg MAIN VoiceSpeed dword 7
    # Synthetic takes: the lowest acceptance level (the threshold is not what this run checks).
    set_reg MAIN AcceptLevel dword 1
    set_reg PRO TrackingMode dword 2
    s=$(set_script compre.txt "$d" "$width")
    sed -i "s|@TAKES@|$T|g" "$s"
    run_mode $mode "$size" "$s" "$d" 400
    rc=$?
    tag="$name $mode"
    [ $rc -eq 0 ] || { fail "$tag exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"; continue; }
    ecrans=$(grep '^screen' "$d/out.txt" | tr '\n' ' ')
    [ "$ecrans" = "screen Dial screen Dial screen DIAPO screen Dial screen DIAPO screen Dial screen DIAPO screen Dial screen Acc " ] ||
      fail "$tag: screens $ecrans"

    # Question 1: the false-answer count + 1 proposals, "Yes, by card." and the right
    # "Just a glass of water, please." among them, nothing red yet.
    n=$(propositions "$d" 1)
    [ "$n" = $((faux + 1)) ] || fail "$tag: question 1 shows $n proposals, not $((faux + 1))"
    for p in "Yes, by card." "Just a glass of water, please."; do
      fenetres "$d" 1 | grep -qxF "$p" || fail "$tag: question 1 does not propose '$p'"
    done
    [ "$(compter "$d/question1.png" 544 96 464 592 "$width" ff0000)" -lt 10 ] ||
      fail "$tag: red in the replies before any answer"
    # The false answer heard: it turns red, the others stay as they were.
    rouge=$(compter "$d/false.png" 544 96 464 592 "$width" ff0000)
    [ "$rouge" -ge 40 ] || fail "$tag: the false answer heard is not red ($rouge red pixels)"
    [ "$(propositions "$d" 2)" = $((faux + 1)) ] || fail "$tag: the proposals changed after a false answer"

    # Question 2; back from the slide show, question 2 again with the proposals it had; then
    # question 3 opened from the slide show.
    fenetres "$d" 3 | grep -q "something to eat" || fail "$tag: the right answer did not lead to question 2"
    [ "$(propositions "$d" 3)" = $((faux + 1)) ] || fail "$tag: question 2 shows $(propositions "$d" 3) proposals"
    [ "$(fenetres "$d" 4 sans)" = "$(fenetres "$d" 3 sans)" ] || fail "$tag: back in the history question 2 shows other texts"
    fenetres "$d" 5 | grep -q "four pounds fifty" || fail "$tag: the thumbnail did not open question 3"
    fenetres "$d" 6 | grep -q "third stop" || fail "$tag: the second strip's thumbnail did not open question 9"

    # The slide show: the pictures of the first four questions in their cells, the sun frame round
    # question 2's thumbnail (the place the dialogue was at), counted on the frame's top line above
    # the pictures, which have the sun in them too.
    for c in "1 1b4965" "2 ffd166" "3 5fa8d3" "4 2a9d8f"; do
      read -r k coul <<<"$c"
      x=$((64 + 6 + (k - 1) * 103))
      [ "$(compter "$d/slides.png" "$x" 104 90 112 "$width" "$coul")" -ge 40 ] ||
        fail "$tag: thumbnail $k does not show its picture (#$coul)"
    done
    [ "$(compter "$d/slides.png" 160 110 110 8 "$width" ffd166)" -ge 60 ] ||
      fail "$tag: no frame round question 2's thumbnail"
    # The second strip below: questions 9 and 10, its other six cells empty; no third strip. From
    # question 3 the frame has moved to its thumbnail.
    for c in "1 d1495b" "2 2a9d8f"; do
      read -r k coul <<<"$c"
      x=$((64 + 6 + (k - 1) * 103))
      [ "$(compter "$d/slides.png" "$x" 248 90 112 "$width" "$coul")" -ge 40 ] ||
        fail "$tag: the second strip's thumbnail $k does not show its picture (#$coul)"
    done
    for coul in d1495b 2a9d8f ffd166 5fa8d3; do
      [ "$(compter "$d/slides.png" 276 248 600 112 "$width" "$coul")" -lt 10 ] ||
        fail "$tag: a picture (#$coul) in the second strip's empty cells"
      [ "$(compter "$d/slides.png" 64 392 848 112 "$width" "$coul")" -lt 10 ] ||
        fail "$tag: a third strip (#$coul) for ten questions"
    done
    [ "$(compter "$d/slides2.png" 263 110 110 8 "$width" ffd166)" -ge 60 ] ||
      fail "$tag: no frame round question 3's thumbnail"
    [ "$(compter "$d/slides2.png" 160 110 100 8 "$width" ffd166)" -lt 10 ] ||
      fail "$tag: question 2's thumbnail still framed"

    # The journal: the proposals shown, the false answer with percent 0, the right one scoring.
    journal "$d" >"$d/events.txt" 2>&1
    for e in DebutDialogueComprehension QuestionDialogue FinDialogueComprehension; do
      grep -q " $e" "$d/events.txt" || fail "$tag: no $e in the journal"
    done
    grep -q " ReponseDialogue.* pourcent=0" "$d/events.txt" || fail "$tag: no false answer with percent 0"
    grep " ReponseDialogue" "$d/events.txt" | grep -qv "pourcent=0" || fail "$tag: the right answer did not score"
  done
done
finish "comprehension and slide-show runs"
