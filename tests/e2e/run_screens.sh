#!/usr/bin/env bash
# End-to-end runs of the content screens in a real window under Xvfb (no window manager), on E10
# and L06: the reference book (with SDL's disk output of a glossary word), its dictionary for a
# French-speaking learner (the demo course's, then Debian's FreeDict one), the video screen, and
# the tracking of two runs of one learner with the statistics screen; then a commit that meets a
# full disk or a read-only folder.
#   run_screens.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
. "$(dirname "$0")/lib.sh"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
need Xvfb convert

# The Nth "text" line of a run's output (from 1).
texte() { grep '^text' "$1/out.txt" | sed -n "$2p"; }

# The demo film: cue N (from 1) is spoken on a picture of colour N.
CUES=("Welcome to the Green Cup cafe." "The coffee here is very good." "Would you like some cake?" "Thank you, and goodbye!")
COLOURS=(5fa8d3 ffd166 2a9d8f d1495b)
cue() {  # cue TEXT-LINE: the number of the cue it shows, or nothing
  local i
  for i in 0 1 2 3; do case "$1" in *"${CUES[$i]}"*) echo $((i + 1)); return ;; esac; done
}
# The cue whose colour is nearest the pixel (in every set, also through an 8-bit palette), or
# nothing when no film colour is near.
nearest_cue() {  # nearest_cue FILE X Y WIDTH
  local r g b i best= bestd=$((3 * 70 * 70)) R G B dd
  read -r r g b <<<"$(pixel "$1" "$2" "$3" "$4")"
  [ -n "$b" ] || return
  for i in 0 1 2 3; do
    R=$((16#${COLOURS[$i]:0:2})) G=$((16#${COLOURS[$i]:2:2})) B=$((16#${COLOURS[$i]:4:2}))
    dd=$(((r - R) * (r - R) + (g - G) * (g - G) + (b - B) * (b - B)))
    [ $dd -lt $bestd ] && bestd=$dd best=$((i + 1))
  done
  echo "$best"
}
expect_cue() {  # expect_cue WHAT FILE WIDTH N: the film's picture shows cue N's colour
  local k
  k=$(nearest_cue "$2" 512 314 "$3")
  [ -n "$4" ] && [ "$k" = "$4" ] || fail "$1: the picture shows cue ${k:-none}, the subtitle cue ${4:-none}"
}
expect_text() {  # expect_text WHAT DIR N WORDS
  local t
  t=$(texte "$2" "$3")
  case "$t" in *"$4"*) ;; *) fail "$1: text $3 is '$t', without '$4'" ;; esac
}

# The disk output holds exactly the samples of a glossary word's range of Tout.wav, as the program
# cuts it: the range's sample numbers (22050 Hz) made milliseconds (x 0.045351475, truncated), the
# milliseconds made bytes of the recording (whole samples), played as the recording's 16-bit mono.
holds_word() {  # holds_word RAW WORD: the word's range was played
  local range
  range=$("$BIN/glossdump" "$DEMO/ANG10001" ANG | sed -n "s/^word [0-9]* '$2' sound \([0-9]*\)-\([0-9]*\) .*/\1 \2/p")
  [ -n "$range" ] || { echo "no range for $2"; return 1; }
  python3 - "$1" "$DEMO/ANG10001/Glossary/Tout.wav" $range <<'PY'
import math, sys, wave
raw, wav, start, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
w = wave.open(wav)
if (w.getnchannels(), w.getsampwidth()) != (1, 2):
    sys.exit("Tout.wav is not 16-bit mono")
rate = w.getframerate()
data = w.readframes(w.getnframes())
k = 0.045351475
debut, fin = math.trunc(start * k), math.trunc(end * k)
per_second = rate * 2
count = math.trunc((fin - debut) * 0.001 * per_second)
rel = math.trunc(debut * 0.001 * per_second)
count -= count % 2
rel -= rel % 2
expected = data[rel:rel + count]
out = open(raw, "rb").read()
at = out.find(expected)
if len(expected) < 2000 or at < 0 or at % 2:
    sys.exit("the %d samples of %d-%d are not in the output (%d bytes)" % (len(expected) // 2, start, end, len(out)))
PY
}

run_window() {  # run_window DIR SIZE SCRIPT: the program in a window, its status
  start_x "$1" no
  timeout 300 "$BIN/VLS" --script "$3" >"$2/out.txt" 2>"$2/err.txt"
  local rc=$?
  stop_x
  [ $rc -eq 0 ] || fail "$(basename "$2") exited $rc: $(tail -n 3 "$2/out.txt" "$2/err.txt")"
}

for set in E10:1024x768:16 L06:640x480:8; do
  IFS=: read -r name size depth <<<"$set"
  width=${size%x*}
  export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth

  # ---- reference book
  fresh_user "$name-reference"
  d=$OUT/$name-reference
  set_reg MAIN Volume dword 10
  set_reg MAIN VoiceSpeed dword 7
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$d/audio.raw
  run_window "$size" "$d" "$(set_script reference.txt "$d" "$width")"
  export SDL_AUDIODRIVER=dummy
  unset SDL_DISKAUDIOFILE
  expect_text "$name grammar contents" "$d" 1 "Ordering politely"
  expect_text "$name grammar item" "$d" 2 "Ordering politely"
  # The two pages' pictures: sky, then right (the colours of cues 1 and 3, nearest through a palette).
  [ "$(nearest_cue "$d/grammar-page1.png" 286 330 "$width")" = 1 ] || fail "$name: grammar page 1 does not show its picture"
  [ "$(nearest_cue "$d/grammar-page2.png" 286 330 "$width")" = 3 ] || fail "$name: grammar page 2 was not reached by itself"
  expect_text "$name glossary" "$d" 4 "apple (noun)"
  expect_text "$name glossary" "$d" 4 "1/1"
  expect_text "$name glossary next page" "$d" 5 "cake (noun)"
  expect_text "$name glossary next page" "$d" 5 "cup (noun)"
  expect_text "$name glossary next page" "$d" 5 "1/1"
  expect_text "$name letter M" "$d" 6 "milk (noun)"
  # The last click played its word's range of the glossary's recording, sample for sample (the
  # disk driver starts its file again each time the program opens the sound device).
  why=$(holds_word "$d/audio.raw" milk 2>&1) || fail "$name: the click on 'milk': $why"
  # No dictionary for an English-speaking learner: no dictionary tab (the paper shows there).
  expect_colour "$name no dictionary tab" "$d/glossary-m.png" 984 544 "$width" f1f7fb

  # ---- the reference book of a French-speaking learner (the French interface library): the
  # dictionary tab with the demo course's dictionary (the settings' dictionary folder), then with
  # Debian's FreeDict one when it is installed (found before the course's own)
  for source in demo freedict; do
    if [ $source = freedict ] && [ ! -e /usr/share/dictd/freedict-eng-fra.index ]; then
      skip_part "dict-freedict-eng-fra is not installed"
      continue
    fi
    fresh_user "$name-dictionary-$source"
    d=$OUT/$name-dictionary-$source
    set_reg MAIN StudentLang string FRA
    [ $source = demo ] && set_reg MAIN Path string "$DEMO/ANG10001/Dictionary"
    run_window "$size" "$d" "$(set_script dictionary.txt "$d" "$width")"
    inconnu="Ce mot n'est pas dans le dictionnaire."
    # apple: its entry on the right page (the headword, then "pomme"), no unknown-word text.
    case "$(texte "$d" 1)" in *"$inconnu"*) fail "$name $source: apple is not found" ;; esac
    n=$(ink_lines "$d/dictionary-apple.png" 516 136 944 584 "$width")
    [ "$n" = 2 ] || fail "$name $source: the entry of apple shows $n lines, not 2"
    if [ $source = demo ]; then
      # milk is left out of the demo dictionary: the unknown-word text, nothing on the right page.
      expect_text "$name $source milk" "$d" 2 "$inconnu"
      n=$(ink_lines "$d/dictionary-milk.png" 516 136 944 584 "$width")
      [ "$n" = 0 ] || fail "$name $source: $n lines on the right page for an unknown word"
    else
      # FreeDict's entry of milk: the headword with its pronunciation, "1. lait", "2. traire".
      case "$(texte "$d" 2)" in *"$inconnu"*) fail "$name $source: milk is not found" ;; esac
      n=$(ink_lines "$d/dictionary-milk.png" 516 136 944 584 "$width")
      [ "$n" = 3 ] || fail "$name $source: FreeDict's entry of milk shows $n lines, not 3"
    fi
  done

  # ---- video: each subtitle shown on the picture of its cue's colour
  fresh_user "$name-video"
  d=$OUT/$name-video
  set_reg MAIN VoiceSpeed dword 7
  run_window "$size" "$d" "$(set_script video.txt "$d" "$width")"
  c1=$(cue "$(texte "$d" 1)") c2=$(cue "$(texte "$d" 4)") c3=$(cue "$(texte "$d" 5)")
  c4=$(cue "$(texte "$d" 6)") c5=$(cue "$(texte "$d" 7)")
  [ "$c1" = 1 ] || fail "$name: the first subtitle is '$(texte "$d" 1)'"
  expect_cue "$name first cue" "$d/cue1.png" "$width" "$c1"
  [ "$(texte "$d" 2)" = "$(texte "$d" 3)" ] || fail "$name: the subtitle moved during the pause"
  [ "$(compare -metric AE "$d/paused-a.png" "$d/paused-b.png" null: 2>&1)" = 0 ] || fail "$name: the picture moved during the pause"
  expect_cue "$name paused" "$d/paused-a.png" "$width" "$(cue "$(texte "$d" 2)")"
  expect_cue "$name playing again" "$d/cue2.png" "$width" "$c2"
  [ "$c3" = $((c2 + 1)) ] || fail "$name: next went from cue $c2 to $c3"
  expect_cue "$name next" "$d/next.png" "$width" "$c3"
  [ "$c4" = "$c3" ] || fail "$name: previous a second into cue $c3 gave cue $c4"
  [ -n "$c4" ] && [ "$c5" = $((c4 - 1)) ] || fail "$name: previous again (paused, at the start of cue $c4) gave cue $c5"
  expect_cue "$name previous" "$d/previous.png" "$width" "$c5"
  for corner in "4 4" "1018 762"; do
    k=$(nearest_cue "$d/full.png" $corner "$width")
    [ "$k" = "$c5" ] || [ "$k" = $((c5 + 1)) ] || fail "$name: full screen shows cue ${k:-none} at ($corner), not $c5"
  done
  expect_colour "$name back from full screen" "$d/back.png" 4 4 "$width" 1b4965
  [ "$(grep '^screen' "$d/out.txt" | tr '\n' ' ')" = "screen Video screen VidEx " ] ||
    fail "$name video: screens $(grep '^screen' "$d/out.txt" | tr '\n' ' ')"

  # ---- tracking: two runs of one learner, the statistics and their reset between them
  fresh_user "$name-tracking"
  d=$OUT/$name-tracking
  set_reg PRO TrackingMode dword 2
  run_window "$size" "$d" "$(set_script tracking1.txt "$d" "$width")"
  run_window "$size" "$d" "$(set_script tracking2.txt "$d" "$width")"
  # The bars at their places: the column in the mist of "not yet", the white strip for the
  # numbers; nothing met or seen.
  for x in 114 218 322 426 586 682 842 938; do
    expect_colour "$name statistics bar" "$d/statistics.png" "$x" 400 "$width" cae9ff
    expect_colour "$name statistics strip" "$d/statistics.png" $((x - 30)) 400 "$width" ffffff
  done
  grep -q "^12268	" "$VLS_MESSAGE_LOG" || fail "$name: the reset was not asked"
  fup=$(find "$VLS_DATA_DIR" -name course.fup | head -1)
  journal=$("$BIN/cfbtool" list "$fup" | awk '$1 == "stream" && $2 ~ /Suivi\/[0-9]+\/Suivi$/ {print $2}')
  "$BIN/cfbtool" cat "$fup" "$journal" > "$d/journal.bin"
  "$BIN/evtdump" "$d/journal.bin" > "$d/events.txt" || fail "$name: evtdump failed"
  seq=$(awk '{print $3}' "$d/events.txt" | grep -E '^(DebutCours|DebutVideo|FinVideo|FinCours)$' | tr '\n' ' ')
  [ "$seq" = "DebutCours DebutVideo FinVideo FinCours DebutCours DebutVideo FinVideo FinCours " ] ||
    fail "$name: the events of both runs are '$seq'"
done

# ---- a commit that cannot be written: the messages, and the learner's file as it was
unset VLS_DEPTH
export VLS_DISPLAY=1024x768x16 VLS_HEADLESS=1
base=$OUT/E10-tracking
for panne in full readonly; do
  u=$OUT/$panne
  rm -rf "$u"
  cp -a "$base" "$u"
  export VLS_USER_REGISTRY=$u/registry.reg VLS_STATE_DIR=$u/state VLS_DATA_DIR=$u/data VLS_CONFIG_DIR=$u/config \
    VLS_RUNTIME_DIR=$u/run VLS_MESSAGE_LOG=$u/messages.log
  rm -f "$VLS_MESSAGE_LOG"
  fup=$(find "$VLS_DATA_DIR" -name course.fup | head -1)
  cp "$fup" "$u/before.fup"
  s=$(set_script tracking2.txt "$u" 1024)
  if [ $panne = full ]; then
    # The file may not grow: what a full disk does to the commit.
    ( trap '' XFSZ; ulimit -f $(($(stat -c %s "$fup") / 1024)); exec timeout 120 "$BIN/VLS" --script "$s" ) >"$u/out.txt" 2>"$u/err.txt"
  elif [ "$(id -u)" = 0 ]; then
    # Folder permissions do not hold for root: the run is made by nobody, where nobody can reach
    # the program (a checkout in a private folder, such as mktemp's, is closed to it); otherwise the
    # folder is mounted read-only in a namespace of the run's own.
    nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    if command -v setpriv >/dev/null && "${nobody[@]}" test -x "$BIN/VLS" -a -r "$s"; then
      chown -R 65534:65534 "$u"
      chmod 0555 "$(dirname "$fup")"
      chmod 0444 "$fup"
      "${nobody[@]}" timeout 120 "$BIN/VLS" --script "$s" >"$u/out.txt" 2>"$u/err.txt"
    elif unshare -m true 2>/dev/null; then
      RO=$(dirname "$fup") unshare -m sh -c 'mount --bind "$RO" "$RO" && mount -o remount,bind,ro "$RO" || exit 99
        exec timeout 120 "$0" --script "$1"' "$BIN/VLS" "$s" >"$u/out.txt" 2>"$u/err.txt"
    else
      skip_part "read-only folder (nobody cannot reach the program and there is no mount namespace)"; continue
    fi
  else
    chmod 0555 "$(dirname "$fup")"
    chmod 0444 "$fup"
    timeout 120 "$BIN/VLS" --script "$s" >"$u/out.txt" 2>"$u/err.txt"
  fi
  rc=$?
  [ $rc -lt 128 ] || fail "$panne: exit $rc: $(tail -n 3 "$u/err.txt")"
  if [ $panne = full ]; then
    grep -q "^4800	" "$VLS_MESSAGE_LOG" 2>/dev/null || fail "$panne: message 4800 not shown ($(tr '\n' ' ' <"$VLS_MESSAGE_LOG" 2>/dev/null))"
  else
    # A folder that refuses writes is said once, in its own words, and the run goes on untroubled.
    [ "$(cut -f1 "$VLS_MESSAGE_LOG" 2>/dev/null | tr '\n' ' ')" = "4806 " ] ||
      fail "$panne: messages $(tr '\n' ' ' <"$VLS_MESSAGE_LOG" 2>/dev/null), not 4806 once"
    grep -q "^quit" "$u/out.txt" || fail "$panne: the script did not reach its end"
  fi
  cmp -s "$fup" "$u/before.fup" || fail "$panne: the learner's tracking file changed"
done

finish "screen runs"
