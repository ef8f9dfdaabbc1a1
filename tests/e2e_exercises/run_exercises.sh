#!/usr/bin/env bash
# The exercise pages in the real VLS through its script driver, headless and in a window under
# Xvfb (no window manager), on E10 and L06: each script's commands must all be carried out, the
# program must end with status 0, and the tracking events the script's "# events:" line names
# must be in the learner's tracking file (read with evtdump). Shots are left in OUT_DIR.
#   run_exercises.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
rm -rf "$OUT"
mkdir -p "$OUT"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A copy of the demo course with one exercise of types 5 and 7 (the three-sentence dictation and
# the first missing word), so that a script knows which exercise it answers.
cp -r "$DEMO" "$OUT/demo"
DEMO=$OUT/demo
ex=$DEMO/ANG10001/EXERCICE
awk '/^\{002\}/ { on = 1; print "{001}"; next } on' "$ex/Type5.enf" >"$ex/Type5.enf.new" && mv "$ex/Type5.enf.new" "$ex/Type5.enf"
awk '/^\[/ { t = $0 } (t == "[Type5]" || t == "[Type7]") && /^Nb=/ { print "Nb=1"; next } { print }' "$ex/EXERCICE.INI" \
  >"$ex/EXERCICE.INI.new" && mv "$ex/EXERCICE.INI.new" "$ex/EXERCICE.INI"

fresh_user() {
  local u=$1
  rm -rf "$u"
  mkdir -p "$u"
  export VLS_USER_REGISTRY=$u/registry.reg VLS_STATE_DIR=$u/state VLS_DATA_DIR=$u/data \
    VLS_CONFIG_DIR=$u/config VLS_RUNTIME_DIR=$u/run VLS_MESSAGE_LOG=$u/messages.log VLS_MSGBOX_REPONSES=1
  "$BIN/mkprofile" Ver35 "$DEMO" >/dev/null
  # Detailed tracking, so that the day's log keeps every event.
  printf '\n[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"TrackingMode"=dword:00000002\n' \
    >>"$VLS_USER_REGISTRY"
}

# A script's shots at 640 x 480 take the 06 places: "@06 click X Y" lines replace the plain ones.
make_script() {  # make_script SCRIPT OUT SET
  local res=${3#?}
  awk -v res="$res" -v out="$2" '
    /^@06 / { if (res == "06") { sub(/^@06 /, ""); print } ; next }
    /^@10 / { if (res == "10") { sub(/^@10 /, ""); print } ; next }
    { print }' "$SCRIPTS/$1" | sed "s|@OUT@|$2|g; s|@SCRIPTS@|$SCRIPTS|g" >"$2/script.txt"
  echo "$2/script.txt"
}

XVFB_PID=
start_x() {
  local n=$((170 + RANDOM % 100))
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
stop_x() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  unset DISPLAY
}

have_x=yes
command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null || have_x=no
[ $have_x = yes ] || echo "SKIP: Xvfb missing: only the headless runs"

check_run() {  # check_run DIR SCRIPT RC
  local d=$1 script=$2 rc=$3
  [ "$rc" -eq 0 ] || fail "$d: exited $rc: $(tail -3 "$d/out.txt" "$d/err.txt")"
  grep -q '^error' "$d/out.txt" && fail "$d: $(grep '^error' "$d/out.txt" | head -3)"
  local want
  want=$(sed -n 's/^# events: //p' "$SCRIPTS/$script")
  : >"$d/events.txt"
  # The day's event logs of every tracking file: the streams ".../Suivi/<day>/Suivi".
  local f flux
  while IFS= read -r f; do
    while IFS= read -r flux; do
      "$BIN/cfbtool" cat "$f" "$flux" >"$d/flux.bin" 2>/dev/null && "$BIN/evtdump" "$d/flux.bin" >>"$d/events.txt" 2>&1
    done < <("$BIN/cfbtool" list "$f" 2>/dev/null | awk '$1 == "stream" && $2 ~ /\/Suivi\/[^/]+\/Suivi$/ { print $2 }')
  done < <(find "$VLS_DATA_DIR" -type f -iname '*.fup' 2>/dev/null)
  for e in $want; do
    grep -qw "$e" "$d/events.txt" || fail "$d: no $e event recorded"
  done
}

for script in $(cd "$SCRIPTS" && ls *.txt); do
  for set in E10:1024x768:16 L06:640x480:8; do
    IFS=: read -r name size depth <<<"$set"
    export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth
    # Scripts that wait for sounds to end run in a window only: the headless twin's time is its own.
    if ! grep -q '^# x-only' "$SCRIPTS/$script"; then
      d=$OUT/${script%.txt}-$name-headless
      fresh_user "$d"
      s=$(make_script "$script" "$d" "$name")
      VLS_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 timeout 300 "$BIN/VLS" --script "$s" >"$d/out.txt" 2>"$d/err.txt"
      check_run "$d" "$script" $?
    fi
    if [ $have_x = yes ]; then
      d=$OUT/${script%.txt}-$name-x
      fresh_user "$d"
      s=$(make_script "$script" "$d" "$name")
      start_x "$size"
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 timeout 300 "$BIN/VLS" --script "$s" >"$d/out.txt" 2>"$d/err.txt"
      rc=$?
      stop_x
      check_run "$d" "$script" $rc
    fi
  done
done
[ $failures -eq 0 ] && echo "all exercise runs passed"
exit $((failures > 0))
