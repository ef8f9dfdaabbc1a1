#!/usr/bin/env bash
# Script runs of VLS with the French interface on the help screen and the help viewer, headless on
# E10 and L06: the program reads the French help (FRA.HLP), its topics open with their French
# titles and the keyword search finds French words.
#   run_help_fra.sh BIN_DIR DEMO_ROOT SCRIPT OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPT=$3 OUT=$4
SCRIPTS=$(dirname "$SCRIPT")
. "$(dirname "$0")/../../../e2e/lib.sh"

for set in E10:1024x768:16:1024 L06:640x480:8:640; do
  IFS=: read -r name size depth width <<<"$set"
  export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth
  d=$OUT/$name
  fresh_user "$name"
  awk -v w="$width" -v out="$d" '{ gsub("@OUT@", out) }
    w == 640 && $1 == "click" { $2 = int($2 * 640 / 1024); $3 = int($3 * 640 / 1024) } { print }' "$SCRIPT" > "$d/script.txt"
  VLS_HEADLESS=1 timeout 300 "$BIN/VLS" --script "$d/script.txt" -trace_out -LanFile FRA >"$d/out.txt" 2>"$d/err.txt"
  rc=$?
  [ "$rc" -eq 0 ] || { fail "$name exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"; continue; }
  screens=$(grep '^screen' "$d/out.txt" | awk '{print $2}' | tr '\n' ' ')
  [ "$screens" = "Acc Aide AideTx AideTx " ] || fail "$name: screens $screens"
  # The trace holds the titles in the help's code page (1252).
  trace=$(iconv -f CP1252 -t UTF-8 "$VLS_STATE_DIR/TRACE.OUT")
  for want in 'help viewer: topic 2000 "Les dialogues parlés"' 'help popup: 19711 "Le micro"' \
    'help keywords: "livre", 2 lines' 'help viewer: topic 19900 "Le livre de référence"'; do
    grep -qF "$want" <<<"$trace" || fail "$name: the trace lacks: $want"
  done
done
echo "screenshots in $OUT/*/ (aide, sujet, popup, motscles, livre)"
[ $failures -eq 0 ] && echo "PASS" || echo "$failures failures"
[ $failures -eq 0 ]
