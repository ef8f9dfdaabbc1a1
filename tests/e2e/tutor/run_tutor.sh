#!/usr/bin/env bash
# Script runs of VLS with a stand-in tutorial program under Xvfb with openbox, on E10 and L06: the
# tutorial command and the help screen's tutorial button hide the course's window while the program
# runs, and it comes back once the program has ended; without a program the learner is told so.
# Then the sound tests of the recognition test mode (headless and in the window): the help command
# opens them and both tests run their items. The screenshots stay in OUT_DIR for a look by eye.
#   run_tutor.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
. "$(dirname "$0")/../lib.sh"
headless_only_without_x
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

screens() { grep '^screen' "$1/out.txt" | awk '{print $2}' | paste -sd' '; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A course root of the demo's courses with a tutorial program in it: a stand-in that notes whether
# the course's window is on the screen while it runs, runs two seconds and ends.
root=$OUT/root
mkdir -p "$root"
cp -r "$DEMO"/. "$root"
mkdir -p "$root/tutor"
# Whether a window of VLS is on the screen (it has more than one; the hidden ones do not count).
shown() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"VLS": \(/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo shown; return; }
  done
  echo hidden
}
cat > "$root/tutor/ang.exe" <<STANDIN
#!/bin/bash
$(declare -f shown)
shown >> "$OUT/during.txt"
sleep 2
echo \$((\$(date +%s%N) / 1000000)) >> "$OUT/ended.txt"
STANDIN
chmod +x "$root/tutor/ang.exe"

# Every state change of the course's window, with its time in ms, while VLS runs.
watch_window() {
  local last= s
  while :; do
    s=$(shown)
    [ "$s" != "$last" ] && echo "$(now_ms) $s" && last=$s
    sleep 0.05
  done
}

# The dialog's controls on each display set, from its size (466 x 281, centred) and layout.
place() {  # place WIDTH HEIGHT CONTROL
  local x0=$((($1 - 466) / 2)) y0=$((($2 - 281) / 2))
  case $3 in
    RUN) echo "$((x0 + 50)) $((y0 + 281 - 23))" ;;
    CHOICE) echo "$((x0 + 200)) $((y0 + 18))" ;;
    QUIT) echo "$((x0 + 466 - 50)) $((y0 + 281 - 23))" ;;
  esac
}

for set in E10:1024x768:16 L06:640x480:8; do
  IFS=: read -r name size depth <<<"$set"
  w=${size%x*} h=${size#*x}
  export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth

  # The sound tests, headless and in the window.
  for mode in headless x; do
    [ $mode = x ] && [ $have_x = no ] && continue
    d=$OUT/$name-soundtest-$mode
    fresh_user "$name-soundtest-$mode"
    mkdir -p "$d"
    sed -e "s|@OUT@|$d|g" -e "s|@RUN@|$(place "$w" "$h" RUN)|" -e "s|@CHOICE@|$(place "$w" "$h" CHOICE)|" \
      -e "s|@QUIT@|$(place "$w" "$h" QUIT)|" "$SCRIPTS/soundtest.txt" > "$d/script.txt"
    if [ $mode = x ]; then
      start_x "$size" yes
      timeout 300 "$BIN/VLS" -test_reco --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
    else
      VLS_HEADLESS=1 timeout 300 "$BIN/VLS" -test_reco --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
    fi
    rc=$?
    [ $mode = x ] && stop_x
    [ $rc -eq 0 ] || fail "$name soundtest $mode exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
    texts=$(grep '^text' "$d/out.txt")
    first=$(sed -n 1p <<<"$texts") run1=$(sed -n 2p <<<"$texts") run2=$(sed -n 3p <<<"$texts")
    grep -q '\[1002\] Test Glossary sounds (Word by word)' <<<"$first" || fail "$name soundtest $mode: opened as $first"
    grep -q '\[1004\] Run' <<<"$first" || fail "$name soundtest $mode: no Run button: $first"
    n=$(grep -oE 'Test Glossary sounds \(Word by word\) : [0-9]+ items' <<<"$run1" | grep -oE '[0-9]+ items' | cut -d' ' -f1)
    [ -n "$n" ] && [ "$n" -gt 0 ] || fail "$name soundtest $mode: the glossary test has no items: $run1"
    if [ -n "$n" ]; then
      grep -q "\[1003\] END of test | Play item $n of $n |" <<<"$run1" || fail "$name soundtest $mode: the glossary run did not end on its last item: $run1"
      [ "$(grep -oE 'Play item [0-9]+ of' <<<"$run1" | wc -l)" = "$n" ] || fail "$name soundtest $mode: not every word was played once: $run1"
    fi
    grep -q '\[1003\] END of test | 003/003 : 0 | 002/003 : 0 | 001/003 : 0 | Dialog sounds (QLA) : 3 items | END of test' <<<"$run2" ||
      fail "$name soundtest $mode: the dialogue test: $run2"
    [ "$(screens "$d")" = Acc ] || fail "$name soundtest $mode: after QUIT: $(screens "$d")"
  done

  [ $have_x = yes ] || continue
  # The tutorial, in a window with a window manager.
  d=$OUT/$name-tutor
  fresh_user "$name-tutor" profile "$root"
  mkdir -p "$d"
  rm -f "$OUT/during.txt" "$OUT/ended.txt"
  make_script tutor.txt "$d" >/dev/null
  start_x "$size" yes
  watch_window > "$d/window.txt" &
  watcher=$!
  timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  rc=$?
  kill $watcher 2>/dev/null
  wait $watcher 2>/dev/null
  stop_x
  [ $rc -eq 0 ] || fail "$name tutor exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  [ "$(screens "$d")" = "Acc Acc Acc Aide Aide" ] || fail "$name tutor: screens $(screens "$d")"
  [ "$(paste -sd' ' "$OUT/during.txt" 2>/dev/null)" = "hidden hidden" ] ||
    fail "$name tutor: the window while the tutorial ran: $(paste -sd' ' "$OUT/during.txt" 2>/dev/null)"
  # Each end of the program is followed by the window coming back, within two seconds.
  mapfile -t ends < <(cat "$OUT/ended.txt" 2>/dev/null)
  [ ${#ends[@]} = 2 ] || fail "$name tutor: the program ran ${#ends[@]} times"
  for e in "${ends[@]}"; do
    back=$(awk -v e="$e" '$1 >= e && $2 == "shown" { print $1; exit }' "$d/window.txt")
    if [ -z "$back" ]; then
      fail "$name tutor: the window did not come back after the program ended at $e: $(paste -sd' ' "$d/window.txt")"
    elif [ $((back - e)) -gt 2000 ]; then
      fail "$name tutor: the window came back $((back - e)) ms after the program ended"
    fi
  done
  cmp -s "$d/home.png" "$d/back.png" || {
    diff=$(compare -metric AE "$d/home.png" "$d/back.png" null: 2>&1)
    [ "$diff" = 0 ] || fail "$name tutor: the home screen is not the same after the tutorial ($diff pixels)"
  }

  # Without a program: message 10562, the window stays.
  d=$OUT/$name-notutor
  fresh_user "$name-notutor"
  mkdir -p "$d"
  make_script notutor.txt "$d" >/dev/null
  start_x "$size" yes
  timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  rc=$?
  stop_x
  [ $rc -eq 0 ] || fail "$name notutor exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  grep -q "No tutorial is installed for your language" "$OUT/$name-notutor/messages.log" 2>/dev/null ||
    fail "$name notutor: message 10562 not shown"
done
echo "screenshots in $OUT/*/"
finish "tutorial runs"
