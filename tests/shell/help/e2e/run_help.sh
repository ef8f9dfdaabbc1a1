#!/usr/bin/env bash
# Script runs of VLS on the help screen and the help viewer, headless and in a real window under
# Xvfb with openbox, on E10 and L06: each button opens its topic (checked in the program's trace),
# the keyword search finds a topic, and the window's frames equal the headless ones.
#   run_help.sh BIN_DIR DEMO_ROOT SCRIPT OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPT=$3 OUT=$4
# Leak checks stay with the main road's headless runs: the X and SDL drivers a window loads keep
# allocations in libraries they unload, which the sanitizer cannot name.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
SCRIPTS=$(dirname "$SCRIPT")
. "$(dirname "$0")/../../../e2e/lib.sh"
headless_only_without_x

# The script for a folder, its places scaled for a 640-wide display.
make_script() {
  awk -v w="$2" -v out="$3" '{ gsub("@OUT@", out) }
    w == 640 && $1 == "click" { $2 = int($2 * 640 / 1024); $3 = int($3 * 640 / 1024) } { print }' "$SCRIPT" > "$3/script.txt"
  echo "$3/script.txt"
}
# What the trace must say, in order: the pages and popups each step opened.
expected='viewer: topic 2000|popup: 19711|viewer: keywords 0|viewer: topic 19711|popup: 19701|popup: 19702|viewer: topic 2100|viewer: topic 20005|viewer: topic 1605|viewer: topic 2300|viewer: topic 19900|viewer: topic 19800|viewer: topic 1106|viewer: contents 0|viewer: topic 10'
check() {  # check NAME FOLDER
  local d=$2 rc=$3
  [ "$rc" -eq 0 ] || fail "$1 exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  local screens
  screens=$(grep '^screen' "$d/out.txt" | awk '{print $2}' | tr '\n' ' ')
  # The start, the help screen, a topic and back, the keyword page and back, then the viewer for
  # each of the nine other buttons that open it (each followed by back), the help screen, and the
  # viewer again for F1 on the home screen (its contents).
  [ "$screens" = "Acc Aide AideTx Aide AideTx Aide $(printf 'AideTx %.0s' $(seq 9))Aide AideTx " ] ||
    fail "$1: screens $screens"
  local seen
  # The pages in the order they opened, each once (a page shown again by back is not a new one).
  seen=$(grep -oE 'help (viewer: [a-z]+ [0-9]+|popup: [0-9]+)' "$VLS_STATE_DIR/TRACE.OUT" | sed 's/^help //' | awk '!s[$0]++' | paste -sd'|')
  [ "$seen" = "$expected" ] || fail "$1: pages opened: $seen"
  # F1 on the home screen, which has no topic of its own: the contents.
  [ "$(grep -oE 'help viewer: [a-z]+ [0-9]+' "$VLS_STATE_DIR/TRACE.OUT" | tail -1)" = "help viewer: contents 0" ] ||
    fail "$1: F1 on the home screen did not open the contents"
  grep -q 'help keywords: "micro", 2 lines' "$VLS_STATE_DIR/TRACE.OUT" ||
    fail "$1: the keyword search did not narrow to the two microphone lines"
  grep -q 'help viewer: topic 19711 "The microphone"' "$VLS_STATE_DIR/TRACE.OUT" || fail "$1: the keyword did not open its topic"
}

for set in E10:1024x768:16:1024 L06:640x480:8:640; do
  IFS=: read -r name size depth width <<<"$set"
  export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth
  d=$OUT/$name-headless
  fresh_user "$name-headless"
  s=$(make_script x "$width" "$d")
  VLS_HEADLESS=1 timeout 300 "$BIN/VLS" --script "$s" -trace_out >"$d/out.txt" 2>"$d/err.txt"
  check "$name headless" "$d" $?
  [ $have_x = yes ] || continue
  x=$OUT/$name-x
  fresh_user "$name-x"
  s=$(make_script x "$width" "$x")
  start_x "$size" yes
  timeout 300 "$BIN/VLS" --script "$s" -trace_out >"$x/out.txt" 2>"$x/err.txt"
  rc=$?
  stop_x
  check "$name window" "$x" $rc
  for shot in "$d"/*.png; do
    b=$(basename "$shot")
    [ -f "$x/$b" ] || { fail "$name window: no $b"; continue; }
    diff=$(compare -metric AE "$shot" "$x/$b" null: 2>&1)
    [ "$diff" = 0 ] || fail "$name window: $b differs from the headless frame in $diff pixels"
  done
done
echo "screenshots in $OUT/*/ (aide, sujet, popup, motscles, microphone)"
finish "help runs"
