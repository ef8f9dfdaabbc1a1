#!/usr/bin/env bash
# The options' microphone meter in the real VLS in a window (Xvfb with openbox) on E10 and L06: the
# measure button starts the engine's meter on the take the script gives, the bar over the meter's
# place changes between shots while the take plays, and once the readings are done the bar is gone.
#   run_meter.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
. "$(dirname "$0")/lib.sh"
need Xvfb openbox espeak-ng sox convert
mkdir -p "$OUT/takes"
# Speech with pauses, so that the level rises and falls while the meter reads it.
espeak-ng -v en-us+m3 -s 120 -w "$OUT/takes/raw.wav" "Hello. One, two, three. Can you hear me? Testing the microphone."
sox -D "$OUT/takes/raw.wav" -r 16000 -c 1 -b 16 "$OUT/takes/meter.wav" pad 0.3 0
# The meter's bar lies in its place (the layout element 10360 of the dialogue page): the pixels
# there of the bar's yellow, orange or red (full red, no blue; the display set's palette decides the
# exact shade).
bar() {  # bar SHOT X Y W H
  convert "$1" -crop "$4x$5+$2+$3" -format %c histogram:info:- 2>/dev/null |
    awk '{ n = $1; sub(":", "", n); c = $2; gsub(/[()]/, "", c); split(c, v, ",")
           if (v[1] >= 240 && v[3] <= 16) t += n } END { print t + 0 }'
}
for set in E10:1024x768:16:544:248:384:16 L06:640x480:8:340:155:240:10; do
  IFS=: read -r name size depth x y w h <<<"$set"
  u=$OUT/$name
  fresh_user "$name"
  sed -i 's/^"CoursePath"=.*/&\n"RecoEnable"=dword:00000001/' "$VLS_USER_REGISTRY"
  res=${name#?}
  awk -v res="$res" '/^@06 / { if (res == "06") { sub(/^@06 /, ""); print }; next }
    /^@10 / { if (res == "10") { sub(/^@10 /, ""); print }; next } { print }' "$SCRIPTS/options-meter.txt" |
    sed "s|@OUT@|$u|g; s|@TAKES@|$OUT/takes|g" >"$u/script.txt"
  export VLS_DISPLAY=${size}x$depth
  start_x "$size" yes
  timeout 300 "$BIN/VLS" --script "$u/script.txt" >"$u/out.txt" 2>"$u/err.txt"
  rc=$?
  stop_x
  [ $rc -eq 0 ] || { fail "$name: exited $rc: $(tail -n 3 "$u/out.txt" "$u/err.txt")"; continue; }
  grep -q '^screen Opt' "$u/out.txt" || fail "$name: the options screen did not open"
  b1=$(bar "$u/meter-1.png" $x $y $w $h) b2=$(bar "$u/meter-2.png" $x $y $w $h) b3=$(bar "$u/meter-3.png" $x $y $w $h)
  be=$(bar "$u/meter-end.png" $x $y $w $h)
  echo "$name: bar pixels $b1 $b2 $b3, after the readings $be"
  [ $((b1 + b2 + b3)) -gt 0 ] || fail "$name: no bar while the take plays"
  [ "$b1" != "$b2" ] || [ "$b2" != "$b3" ] || fail "$name: the bar did not move"
  [ "$be" -eq 0 ] || fail "$name: the bar is still there after the readings"
done
finish "meter runs"
