#!/usr/bin/env bash
# End-to-end runs of the course choice and the options under Xvfb with openbox (and the same
# scripts in the headless twin), on E10 and L06: home -> course choice -> the second course -> its
# home; more than 18 courses narrowed by language; options changed, kept across a new start, and a
# change cancelled. The screenshots stay in OUT_DIR for a look by eye.
#   run_choice.sh BIN_DIR DEMO_ROOT MANY_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 MANY=$3 SCRIPTS=$4 OUT=$5
. "$(dirname "$0")/lib.sh"
headless_only_without_x

# The script for a display set: clicks are written in 1024 x 768 places.
set_script() {  # set_script TEMPLATE DIR WIDTH
  make_script "$1" "$2" >/dev/null
  if [ "$3" = 640 ]; then
    awk '$1 == "click" { $2 = int($2 * 0.625); $3 = int($3 * 0.625) } { print }' "$2/script.txt" > "$2/s.txt"
    mv "$2/s.txt" "$2/script.txt"
  fi
  echo "$2/script.txt"
}
# run NAME TEMPLATE WIDTH MODE(headless|x): runs VLS for the current user; the output in NAME/.
run() {
  local d=$OUT/$1 s rc
  mkdir -p "$d"
  s=$(set_script "$2" "$d" "$3")
  if [ "$4" = headless ]; then
    VLS_HEADLESS=1 timeout 300 "$BIN/VLS" --script "$s" >"$d/out.txt" 2>"$d/err.txt"
  else
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 timeout 300 "$BIN/VLS" --script "$s" >"$d/out.txt" 2>"$d/err.txt"
  fi
  rc=$?
  [ $rc -eq 0 ] || fail "$1 exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
}
screens() { grep '^screen' "$OUT/$1/out.txt" | tr '\n' ' '; }
value() { grep -i "^\"$1\"=" "$VLS_USER_REGISTRY" | tail -1 | cut -d= -f2; }

for set in E10:1024x768:16 L06:640x480:8; do
  IFS=: read -r name size depth <<<"$set"
  width=${size%%x*}
  export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth
  for mode in headless x; do
    [ $mode = x ] && [ $have_x = no ] && continue
    [ $mode = x ] && start_x "$size" yes
    tag=$name-$mode

    fresh_user "$tag-choice"
    run "$tag-choice" choice.txt "$width" $mode
    [ "$(screens "$tag-choice")" = "screen Acc screen ChoC screen ChoC screen Acc screen GraDi " ] ||
      fail "$tag choice: screens $(screens "$tag-choice")"
    [ "$(value 'DEMO_Course')" = '"ANG10002"' ] || fail "$tag choice: current course $(value 'DEMO_Course')"
    cmp -s "$OUT/$tag-choice/home.png" "$OUT/$tag-choice/home2.png" && fail "$tag choice: the home screen did not change"

    fresh_user "$tag-many" profile "$MANY"
    run "$tag-many" choice-many.txt "$width" $mode
    [ "$(screens "$tag-many")" = "screen ChoC screen ChoC " ] || fail "$tag many: screens $(screens "$tag-many")"
    cmp -s "$OUT/$tag-many/many.png" "$OUT/$tag-many/french.png" && fail "$tag many: French shows the same page"

    fresh_user "$tag-options"
    # The factory profile has the normal voice speed (7): the slow one (4) is set for the run to
    # clear it.
    set_reg MAIN VoiceSpeed dword 4
    run "$tag-options" options-change.txt "$width" $mode
    [ "$(screens "$tag-options")" = "screen Opt screen Acc " ] || fail "$tag options: screens $(screens "$tag-options")"
    [ "$(value VoiceSpeed)" = dword:00000007 ] || fail "$tag options: VoiceSpeed $(value VoiceSpeed)"
    [ "$(value DictationMode)" = dword:00000001 ] || fail "$tag options: DictationMode $(value DictationMode)"
    run "$tag-options-again" options-hold.txt "$width" $mode
    [ "$(value VoiceSpeed)" = dword:00000007 ] || fail "$tag options after a new start: VoiceSpeed $(value VoiceSpeed)"
    run "$tag-options-cancel" options-cancel.txt "$width" $mode
    [ "$(value VoiceSpeed)" = dword:00000007 ] || fail "$tag options after cancel: VoiceSpeed $(value VoiceSpeed)"
    [ "$(value DictationMode)" = dword:00000001 ] || fail "$tag options after cancel: DictationMode $(value DictationMode)"

    [ $mode = x ] && stop_x
  done
  # The window shows what the headless twin draws.
  if [ $have_x = yes ]; then
    for shot in "$OUT/$name-headless"-*/*.png; do
      x=${shot/$name-headless/$name-x}
      [ -f "$x" ] || { fail "$name window: no $(basename "$x")"; continue; }
      diff=$(compare -metric AE "$shot" "$x" null: 2>&1)
      [ "$diff" = 0 ] || fail "$name window: $(basename "$x") differs from the headless frame in $diff pixels"
    done
  fi
done

finish "course choice runs"
