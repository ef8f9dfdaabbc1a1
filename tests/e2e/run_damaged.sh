#!/usr/bin/env bash
# Damaged program and course files met on the way to a screen, headless: the skins of the course
# choice, the exercises and the statistics, the dialogue's recording panel's and the tool bar's cut
# in half, and a course video of zeros, each say which file (message 4748 or the video's message,
# once) and lead home (the video: back), rather than leave the screen before on show with no way
# out or crash; a dialog texture of zeros leaves the dialogs white.
#   run_damaged.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
export ASAN_OPTIONS=detect_leaks=0
. "$(dirname "$0")/lib.sh"
need convert

# cas NAME COMMAND FILE WANT [zero]: the program folder and the course as links to the real ones,
# FILE (P/... in the program folder, C/... in the course) cut in half (or made zeros), then
# COMMAND from home.
cas() {
  local nom=$1 commande=$2 fichier=$3 attendu=$4 zero=${5:-} d=$OUT/$1
  mkdir -p "$d"
  cp -rs "$(cd "$BIN" && pwd)" "$d/P"
  cp -rs "$(cd "$DEMO" && pwd)" "$d/C"
  local f=$d/${fichier}
  [ -e "$f" ] || { fail "$nom: no $fichier to damage"; return; }
  local n
  n=$(stat -L -c %s "$f")
  if [ -n "$zero" ]; then head -c "$n" /dev/zero >"$f.cut"; else head -c $((n / 2)) "$f" >"$f.cut"; fi
  rm -f "$f" && mv "$f.cut" "$f"
  fresh_user "u-$nom" "" "$d/C"
  export VLS_PROGRAM_DIR=$d/P/
  printf 'idle\ntype Ada\nkey Return\nidle\ncommand %s\nidle\nscreen %s\nquit\n' "$commande" "$attendu" >"$d/script.txt"
  VLS_HEADLESS=1 timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  local rc=$?
  unset VLS_PROGRAM_DIR
  [ $rc = 0 ] || fail "$nom: VLS ended with $rc ($(grep -m1 -E 'ERROR|error' "$d/out.txt" "$d/err.txt"))"
  grep -q "^screen $attendu" "$d/out.txt" || fail "$nom: not back on $attendu ($(grep '^screen' "$d/out.txt"))"
  local dit
  dit=$(grep -c "$(basename "$fichier")" "$VLS_MESSAGE_LOG" 2>/dev/null)
  [ "$dit" = 1 ] || fail "$nom: the file was named $dit times, not once: $(cat "$VLS_MESSAGE_LOG" 2>/dev/null)"
  ! grep -q "AddressSanitizer" "$d/err.txt" || fail "$nom: $(grep -m1 -A3 AddressSanitizer "$d/err.txt")"
}

cas panel 3787 P/E10Pave.ECE Acc
cas choice 3786 P/E10ChoC.ECE Acc
cas bar 3787 P/E10Barre.ECE Acc
cas exercises 3791 P/E10Exo.ECE Acc
cas statistics 3794 P/E10Synth.ECE Acc
cas video 3792 C/ANG10001/FILM/001.avi Acc zero

# The dialogs' texture of zeros: the learner's dialog is white where it shows no control.
d=$OUT/texture
mkdir -p "$d"
cp -rs "$(cd "$BIN" && pwd)" "$d/P"
for f in FonDlgE FonDlgL; do rm -f "$d/P/$f"; head -c 3126 /dev/zero >"$d/P/$f"; done
fresh_user u-texture "" "$DEMO"
export VLS_PROGRAM_DIR=$d/P/
printf 'idle\nshot %s/dlg.png\ntype Ada\nkey Return\nidle\nquit\n' "$d" >"$d/script.txt"
VLS_HEADLESS=1 timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt" || fail "texture: VLS ended with $?"
unset VLS_PROGRAM_DIR
# Between two of the home screen's cards, inside the dialog above its buttons: the home screen's
# paper there shows through a see-through dialog.
min=$(convert "$d/dlg.png" -crop 16x30+352+400 +repage -format '%[fx:int(255*minima.r)],%[fx:int(255*minima.g)],%[fx:int(255*minima.b)]' info: 2>&1)
[ "$min" = "255,255,255" ] || fail "texture: the dialog shows what lies under it ($min)"

finish damaged
