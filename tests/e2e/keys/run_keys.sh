#!/usr/bin/env bash
# A new learner (a fresh world made by mkprofile) at the keyboard, in the real VLS in a window
# under Xvfb with openbox:
#  - the name dialog: "李" and "Łukasz Wąs" refused with message 4807 naming their characters,
#    each name left in the field as typed, "李" drawn there with a face that has it, not as the
#    interface face's missing-glyph box; "Anne-Marie Éluard" then kept as typed in the learner
#    list, which holds no other name;
#  - the same learner again: Escape leaves the options with the settings file as it was (a row
#    ticked there, which writes at once, put back), and Escape and Back leave the help viewer.
#   run_keys.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
SCRIPTS=$(cd "$(dirname "$0")" && pwd)
HERE=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
. "$HERE/lib.sh"
need_x

run() {  # run DIR SCRIPT
  export VLS_DISPLAY=1024x768x16
  start_x 1024x768 yes
  timeout 300 "$BIN/VLS" --script "$2" >"$1/out.txt" 2>"$1/err.txt"
  local rc=$?
  stop_x
  unset VLS_DISPLAY
  [ $rc -eq 0 ] || fail "$(basename "$1") exited $rc: $(tail -n 3 "$1/out.txt" "$1/err.txt")"
  return $rc
}
# The settings file without what every start counts or dates.
settings() { grep -av '^"LastRun\|^"RunCount\|^"InitInstance' "$VLS_USER_REGISTRY" | sort; }
screens() { grep -a '^screen' "$1/out.txt" | tr '\n' ' '; }

fresh_user keys
set_reg PRO TrackingMode dword 2
d=$OUT/keys
s=$(make_script names.txt "$d")
run "$d" "$s"
# The refusals, in the message log, each naming the characters the list cannot hold.
refus=$(grep -a '^4807	' "$VLS_MESSAGE_LOG" | cut -f4)
echo "$refus" | grep -q 'U+674E' || fail "names: 李 was not refused naming its character ($refus)"
echo "$refus" | grep -q 'U+0141, U+0105' || fail "names: Łukasz Wąs was not refused naming Ł and ą ($refus)"
[ "$(grep -ac '^4807	' "$VLS_MESSAGE_LOG")" = 2 ] || fail "names: $(grep -ac '^4807	' "$VLS_MESSAGE_LOG") refusals, not 2"
# After each refusal the field still holds the name as typed.
champs=$(grep -a '^field' "$d/out.txt" | sed 's/^field caret=[0-9]* mark=[a-z0-9]* \{0,1\}//')
[ "$(echo "$champs" | sed -n 1p)" = "李" ] || fail "names: after the refusal the field reads '$(echo "$champs" | sed -n 1p)'"
# The interface faces have no glyph for 李: a face that has one draws it (when one is installed).
if fc-list ':charset=674e' family 2>/dev/null | grep -q .; then
  why=$(python3 "$SCRIPTS/check_glyph.py" "$d/name-li.png" 2>&1) || fail "names: 李 in the field: $why"
else
  skip_part "no installed face shows 李 (or no fc-list to ask)"
fi
[ "$(echo "$champs" | sed -n 2p)" = "Łukasz Wąs" ] || fail "names: after the refusal the field reads '$(echo "$champs" | sed -n 2p)'"
[ "$(echo "$champs" | sed -n 3p)" = "" ] || fail "names: Back left '$(echo "$champs" | sed -n 3p)'"
[ "$(grep -a '^screen' "$d/out.txt")" = "screen Acc" ] || fail "names: not at home after the name: $(screens "$d")"
liste=$(find "$VLS_DATA_DIR" -iname LISTE.TXT | head -1)
if [ -z "$liste" ]; then
  fail "names: no learner list"
else
  # One learner, the name as typed (the list is in the learners' code page, Windows-1252).
  iconv -f CP1252 -t UTF-8 "$liste" | tr -d '\r' >"$d/liste.txt"
  [ "$(cat "$d/liste.txt")" = "$(printf '[Eleve]\nAnne-Marie Éluard=ANNE_M00')" ] ||
    fail "names: the learner list holds $(tr '\n' '|' <"$d/liste.txt")"
fi

avant=$(settings)
s=$(make_script keys.txt "$d")
run "$d" "$s"
[ "$(screens "$d")" = "screen Acc screen Opt screen Acc screen AideTx screen Acc screen AideTx screen Acc " ] ||
  fail "keys: screens $(screens "$d")"
[ "$(settings)" = "$avant" ] || fail "keys: the settings file changed: $(diff <(echo "$avant") <(settings) | tr '\n' ' ')"
! grep -a '^4807	' "$VLS_MESSAGE_LOG" | sed -n 3p | grep -q . || fail "keys: the listed name was refused"

finish "keyboard and name runs"
