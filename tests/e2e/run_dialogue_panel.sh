#!/usr/bin/env bash
# The spoken dialogue as a new learner meets it, in a window under Xvfb with openbox on the four
# display sets: the settings mkprofile leaves are the factory ones, cancelling the options leaves
# them as they were (DialogMode too), a right reply said leads to the next question, and every
# shot of the dialogue shows the whole recording panel, uncovered, in its states (ready, no
# microphone, speak now, processing, refused).
#   run_dialogue_panel.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
. "$(dirname "$0")/lib.sh"
need Xvfb openbox espeak-ng sox convert python3

T=$OUT/takes
mkdir -p "$T"
take() { spoken_take en-us+f3 150 "$T/$1.wav" "$2"; }
take right "Nothing for me, thank you."
take unrelated "The weather in the mountains is cold and windy tonight."
sox -n -r 16000 -b 16 -c 1 "$T/silence.wav" trim 0 2.5

# A value of the learner's settings file as it stands ("" when absent).
value() { grep -a "^\"$1\"=" "$VLS_USER_REGISTRY" | tail -1 | cut -d= -f2; }
# The factory settings a new learner starts from.
# (MAIN/Noise, 4000 from the factory, is the measured noise once the program ran.)
FACTORY="RecoEnable=1 Volume=8 VoiceSpeed=7 AcceptLevel=4 ToneEnable=1 IntroEnable=1 Timing=20 DialogMode=0
  DialogQCMEnable=0 DialogNbFalse=1 ImageWordNbActif=3 CrossWordDim=10 SubTitleEnable=1 Hangman=1
  AcceptLevelMini=1"
factory() {  # factory WHEN [Noise=4000]
  local kv k v
  for kv in $FACTORY ${2:-}; do
    k=${kv%=*} v=${kv#*=}
    [ "$(value "$k")" = "$(printf 'dword:%08x' "$v")" ] || fail "$1: $k is '$(value "$k")', not $v"
  done
}

# The panel's rectangle in the 1024 x 768 sets (144, 492)-(528, 692): its own pixels at places the
# texts never reach: the step line's two joins, the frame's right and bottom edges, and the white
# right of the text rows, beside the reply column. Then the panel's state from the pixels that show
# it: the red light of a message, or the ink band of the current step. One decoding of the shot
# for all of them.
panel_state() {  # panel_state SHOT WIDTH: checks the panel uncovered; its state in $st
  local bottom=691 p i
  # The bottom edge is the panel's last row: 691 at 1024 x 768, 432 (given as 692) at 640 x 480.
  [ "$2" = 640 ] && bottom=692
  local places=("176 562" "176 624" "527 592" "336 $bottom" "516 520" "516 660" "166 656" "494 528" "494 592" "494 656")
  local what=("panel join 1" "panel join 2" "panel right edge" "panel bottom edge" "panel right of the rows"
    "panel right of the rows") colour=(cae9ff cae9ff cae9ff cae9ff ffffff ffffff)
  mapfile -t p < <(pixels "$1" "$2" ${places[@]})
  for i in 0 1 2 3 4 5; do
    near "${p[$i]}" "${colour[$i]}" ||
      fail "${what[$i]}: (${places[$i]/ /, }) of $(basename "$1") is (${p[$i]}), not #${colour[$i]}"
  done
  # The message light's red, or its nearest colour of the 8-bit palette.
  if near "${p[6]}" d1495b || near "${p[6]}" aa3355; then st=message
  elif near "${p[7]}" 1b4965; then st=ready
  elif near "${p[8]}" 1b4965; then st=speak-now
  elif near "${p[9]}" 1b4965; then st=processing
  else st=idle
  fi
}

for set in E10:1024x768x16 E06:640x480x16 L10:1024x768x8 L06:640x480x8; do
  name=${set%%:*} display=${set#*:}
  size=${display%x*} width=${display%%x*}
  d=$OUT/$name
  fresh_user "$name"
  factory "$name, as mkprofile leaves it" Noise=4000
  s=$(set_script dialogue-panel.txt "$d" "$width")
  sed -i "s|@TAKES@|$T|g" "$s"
  export VLS_DISPLAY=$display
  run_mode window "$size" "$s" "$d" 300
  rc=$?
  unset VLS_DISPLAY
  [ $rc -eq 0 ] || { fail "$name exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"; continue; }
  [ "$(grep '^screen' "$d/out.txt" | tr '\n' ' ')" = "screen Opt screen Acc screen Dial " ] ||
    fail "$name: screens $(grep '^screen' "$d/out.txt" | tr '\n' ' ')"
  factory "$name, after the options' cancel and the dialogue"
  grep '^text \[1050\]' "$d/out.txt" | grep -v '\[2010\]' | grep -q 'Are you paying by card' ||
    fail "$name: the right reply did not lead to question 3: $(grep '^text \[1050\]' "$d/out.txt" | grep -v '\[2010\]')"
  # The panel's state in each shot from its pixels: the ink band of the current step, or the red
  # light of a message.
  states=""
  for shot in "$d"/p*.png; do
    panel_state "$shot" "$width"
    states="$states $st"
  done
  # What the panel's message line said meanwhile.
  grep '^text' "$d/out.txt" | grep -q '\[2012\] No microphone' || fail "$name: the panel never said there is no microphone"
  grep -q '^until That was not one of the answers' "$d/out.txt" || fail "$name: the panel never refused the unrelated sentence"
  echo "$name panel states:$states"
  for st in ready message; do
    case " $states " in *" $st "*) ;; *) fail "$name: no shot of the panel in state $st ($states)" ;; esac
  done
  # A take's listening and processing last a moment only: at least one of them is in a shot.
  case " $states " in *" speak-now "* | *" processing "*) ;; *) fail "$name: no shot of a take ($states)" ;; esac
done

finish "dialogue panel runs"
