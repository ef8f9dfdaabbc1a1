#!/bin/bash
# The pronunciation road of VLS (pron.txt) headless and under Xvfb with openbox, on E10 and L06,
# with takes spoken by espeak-ng: run_pron.sh BIN DEMO OUT. Checks the screens met, that the
# program ends well, and that no take file is left in the learner's folder afterwards.
set -u
BIN=$1 DEMO=$2 OUT=$3 HERE=$(dirname "$0")
# Leak checks stay with the main road's headless runs: the X and SDL drivers a window loads keep
# allocations in libraries they unload, which the sanitizer cannot name.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
rm -rf "$OUT"
mkdir -p "$OUT/takes"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
say() { espeak-ng -v en -s 150 -w "$OUT/takes/$1.wav" "$2"; }
say same "Just a glass of water, please."
say other "The weather is nice in London today."
say swap "Just a glass of milk, please."
say word "coffee"
say otherword "milk"
want="screen Acc screen CHOP screen Pron screen CHOP screen Pron screen Acc "

run() {  # run NAME SIZE DEPTH WINDOW(yes|no) X Y
  local d=$OUT/$1
  mkdir -p "$d"
  export VLS_USER_REGISTRY=$d/registry.reg VLS_STATE_DIR=$d/state VLS_DATA_DIR=$d/data \
    VLS_CONFIG_DIR=$d/config VLS_RUNTIME_DIR=$d/run VLS_MESSAGE_LOG=$d/messages.log VLS_MSGBOX_REPONSES=1
  export VLS_DEPTH=$3 VLS_DISPLAY=${2}x$3
  "$BIN/mkprofile" Ver35 "$DEMO" >/dev/null
  sed "s|@OUT@|$d|g; s|@TAKES@|$OUT/takes|g; s|@X@|$5|; s|@Y@|$6|" "$HERE/pron.txt" > "$d/script.txt"
  if [ "$4" = yes ]; then unset VLS_HEADLESS; else export VLS_HEADLESS=1; fi
  timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  local rc=$?
  [ $rc -eq 0 ] || fail "$1 exited $rc: $(tail -3 "$d/out.txt" "$d/err.txt")"
  [ "$(grep '^screen' "$d/out.txt" | tr '\n' ' ')" = "$want" ] || fail "$1: screens $(grep '^screen' "$d/out.txt" | tr '\n' ' ')"
  [ -z "$(find "$VLS_DATA_DIR" -name 'KVT*')" ] || fail "$1: take files left: $(find "$VLS_DATA_DIR" -name 'KVT*')"
}

run E10-headless 1024x768 16 no 200 172
run L06-headless 640x480 8 no 120 108
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  n=$((70 + RANDOM % 100))
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
  run E10-openbox 1024x768 16 yes 200 172
  kill $wm $xvfb 2>/dev/null
  wait 2>/dev/null
else
  echo "SKIP: Xvfb or openbox missing: only the headless runs"
fi
[ $failures -eq 0 ] && echo "pronunciation road: all runs passed"
exit $((failures > 0))
