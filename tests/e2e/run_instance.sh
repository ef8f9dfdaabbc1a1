#!/usr/bin/env bash
# A second start of VLS brings the first one's window forward, under Xvfb with openbox: the window
# manager's active window becomes VLS's, restored when it was minimised (while start-up still asks
# the learner's name, with the dialog in front; and at the home screen) and raised over another
# program's window; the keys the learner then types reach VLS.
#   run_instance.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
export ASAN_OPTIONS=detect_leaks=0
. "$(dirname "$0")/lib.sh"
need_x
need xdotool xprop xlogo

actif() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '/window id/ { print $NF }'; }
nom_de() { xprop -id "$1" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME([^)]*) = "\(.*\)"$/\1/p'; }
etat_de() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ { print $NF }'; }
# until SECONDS COMMAND...: true once the command succeeds, tried every 0.1 s.
until_ok() {
  local n=$(($1 * 10))
  shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
vls_actif() { [ "$(actif)" = "$W" ]; }
vls_pas_actif() { [ "$(actif)" != "$W" ]; }
ligne_sortie() { grep -q "$1" "$OUT/out.txt"; }
# A second start: it hands over to the first one and ends at once with status 0.
second() {
  timeout 60 "$BIN/VLS" >"$OUT/second-$1.out" 2>"$OUT/second-$1.err"
  local rc=$?
  [ $rc = 0 ] || fail "second start ($1) ended with $rc ($(tail -2 "$OUT/second-$1.err"))"
}

fresh_user u "" "$DEMO"
start_x 1024x768 yes
# The script's first line runs in the learner's name dialog, the rest once the learner answered it.
printf 'text\nclosed\nidle\nscreen\n' >"$OUT/script.txt"
timeout 300 "$BIN/VLS" --script "$OUT/script.txt" >"$OUT/out.txt" 2>"$OUT/err.txt" &
PID=$!
W=
premier() { W=$(actif); [ -n "$W" ] && [ "$W" != 0x0 ] && [ "$(nom_de "$W")" = VLS ]; }
if ! until_ok 60 ligne_sortie '^text' || ! until_ok 20 premier; then
  fail "VLS did not come to its name dialog ($(tail -2 "$OUT/err.txt"))"
else
  # Minimised while it asks: a second start restores it and makes it the active window.
  xdotool windowminimize "$W"
  until_ok 10 vls_pas_actif || fail "minimised, VLS stays the active window"
  second minimised
  until_ok 20 vls_actif || fail "after a second start the active window is $(actif), not VLS's $W"
  [ "$(etat_de "$W")" = Normal ] || fail "after a second start VLS's window is $(etat_de "$W")"
  import -window root "$OUT/restored.png"
  # The keys go to VLS: the name is typed and start-up ends at the home screen.
  xdotool type Ada
  xdotool key Return
  until_ok 60 ligne_sortie '^screen Acc' || fail "the learner's name did not reach VLS ($(tail -2 "$OUT/out.txt"))"
  # Minimised at the home screen.
  xdotool windowminimize "$W"
  until_ok 10 vls_pas_actif || fail "minimised at home, VLS stays the active window"
  second home
  until_ok 20 vls_actif || fail "at home, after a second start the active window is $(actif), not VLS's"
  [ "$(etat_de "$W")" = Normal ] || fail "at home, after a second start VLS's window is $(etat_de "$W")"
  # Another program's window in front: a second start raises VLS over it.
  xlogo -geometry 300x200+100+100 >/dev/null 2>&1 &
  XLOGO=$!
  # The learner clicks it. Openbox may not give a new window the focus so soon after VLS's, nor
  # take the request while it still frames the window: it is asked again until the window is in front.
  autre() { [ -n "$(actif)" ] && vls_pas_actif && [ "$(actif)" != 0x0 ]; }
  n_essai=0
  devant() {
    autre && return 0
    n_essai=$((n_essai + 1))
    [ $((n_essai % 10)) = 1 ] || return 1
    local x
    x=$(xdotool search --onlyvisible --class xlogo 2>/dev/null | head -1)
    [ -n "$x" ] && xdotool windowactivate "$x" 2>/dev/null
    autre
  }
  until_ok 40 devant || fail "the other program did not become the active window ($(kill -0 "$XLOGO" 2>/dev/null && echo running || echo not running))"
  second over
  until_ok 20 vls_actif || fail "over another window, after a second start the active window is $(actif), not VLS's"
  import -window root "$OUT/raised.png"
  kill "$XLOGO" 2>/dev/null
fi
kill -TERM "$PID" 2>/dev/null
wait "$PID"
stop_x

finish "run_instance"
