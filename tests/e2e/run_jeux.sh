#!/usr/bin/env bash
# The exercise pages of types 1, 2, 3, 4 and 11 driven by their scripts on E10 and L06, headless
# and in a real window under Xvfb with openbox (frames compared), with the shuffles fixed by
# VLS_SEED; the tracking journal (PRO/TrackingMode 2) must hold each page's end with its score.
#   run_jeux.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
# Leak checks stay with the main road's headless runs: the X and SDL drivers a window loads keep
# allocations in libraries they unload, which the sanitizer cannot name.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} VLS_SEED=7
. "$(dirname "$0")/lib.sh"

# A fresh user whose tracking keeps every event.
fresh_user_suivi() {
  fresh_user "$1"
  printf '[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"TrackingMode"=dword:00000002\n' \
    >>"$VLS_USER_REGISTRY"
}

# The end events of the run's journal, as "class pourcent etat" lines.
fins() {
  local f
  f=$(find "$1/data" -name course.fup | head -1)
  [ -n "$f" ] || return
  local s
  s=$("$BIN/cfbtool" list "$f" | awk '/Suivi\/[0-9]+\/Suivi /{print $2}' | head -1)
  "$BIN/cfbtool" cat "$f" "$s" >"$1/suivi.bin"
  "$BIN/evtdump" "$1/suivi.bin" | awk '$3 ~ /^FinExo/ {print $3, $7, $8}'
}

for set in E10:1024x768:16 L06:640x480:8; do
  IFS=: read -r name size depth <<<"$set"
  export VLS_DISPLAY=${size}x$depth
  for mode in headless window; do
    [ $mode = window ] && [ $have_x = no ] && continue
    d=$OUT/$name-$mode
    fresh_user_suivi "$name-$mode"
    sed "s|@OUT@|$d|g" "$SCRIPTS/jeux-$name.txt" >"$d/script.txt"
    run_mode $mode "$size" "$d/script.txt" "$d"
    rc=$?
    [ $rc -eq 0 ] || fail "$name $mode exited $rc: $(tail -3 "$d/out.txt" "$d/err.txt")"
    fins "$d" >"$d/fins.txt"
    # Every page ended: sentence order, matching, gap fill right; a word guessed and one failed;
    # a crossword right (E10, typed) or shown (both).
    for want in "FinExo2 pourcent=100 etat=6" "FinExo3 pourcent=100 etat=6" "FinExo4 pourcent=100 etat=6" \
      "FinExo4 pourcent=0 etat=5" "FinExo11 pourcent=0 etat=5"; do
      grep -q "^$want" "$d/fins.txt" || fail "$name $mode: no '$want' in the journal"
    done
    if [ $name = E10 ]; then
      grep -q "^FinExo1 pourcent=100 etat=6" "$d/fins.txt" || fail "$name $mode: matching not right"
      grep -q "^FinExo11 pourcent=100 etat=6" "$d/fins.txt" || fail "$name $mode: crossword not typed right"
    else
      grep -q "^FinExo1 pourcent=0 etat=5" "$d/fins.txt" || fail "$name $mode: matching solution not shown"
    fi
  done
  if [ $have_x = yes ]; then
    for shot in "$OUT/$name-headless"/*.png; do
      b=$(basename "$shot")
      diff=$(compare -metric AE "$shot" "$OUT/$name-window/$b" null: 2>&1)
      [ "$diff" = 0 ] || fail "$name window: $b differs from the headless frame in $diff pixels"
    done
  fi
done
[ $failures -eq 0 ] && echo "all exercise-page runs passed"
exit $((failures > 0))
