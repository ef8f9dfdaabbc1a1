#!/usr/bin/env bash
# A recognition wait keeps the screen alive: in the spoken dialogue the learner says a long reply
# and, while the engine still works on it (the panel's light blinking), clicks the home button.
# The dialogue waits for the engine before it goes; shots of the real window taken meanwhile show
# the light still blinking (a timer of the panel) and a tool button answering the pointer, and the
# home screen follows. On E10 with openbox and on L06 without a window manager.
#   run_recowait.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
. "$(dirname "$0")/lib.sh"
need_x
need espeak-ng sox xdotool

# Some forty seconds of speech: the engine works on it for seconds. The wait for it lasts two
# seconds at most, less the take's trimming on the interface thread before it, which a loaded
# machine makes too short to watch: the run's test setting lets it last until the engine is done.
R="I would like to pay by card, but I left it at home, so perhaps I could pay tomorrow morning when
the shop opens again and the manager is back from his holiday in the mountains."
spoken_take en-us+f3 150 "$OUT/long.wav" "Nothing for me, thank you. $R $R $R $R"
export VLS_TEST_BUSY_LIMIT_MS=30000

# Places of the 1024 x 768 sets: the panel's light (its blinking zone), the band of its second
# step, and the home and dialogue buttons of the tool bar.
LIGHT="176 592" BAND="494 592" HOME="136 738" OTHER="272 738" OTHER_EDGE="272 720"
INK=184963 HOVER=ceebff
scale() {  # scale X Y WIDTH: a place of the 1024 x 768 sets on the screen
  if [ "$3" = 640 ]; then echo "$(($1 * 5 / 8)) $(($2 * 5 / 8))"; else echo "$1 $2"; fi
}
recording() { near "$(pixel "$1" $BAND "$2")" $INK; }

for set in E10:1024x768x16:yes L06:640x480x8:no; do
  IFS=: read -r name display wm <<<"$set"
  size=${display%x*} width=${display%%x*}
  d=$OUT/$name
  fresh_user "$name"
  # The question is over and the listening found no take before the reply is named (the noise
  # measure at the start reads the next take too); the script then waits for the home screen.
  printf '%s\n' idle "type Ada" "key Return" idle "command 3787" "until No microphone" "say $OUT/long.wav" \
    "until What would you like to do today?" screen quit >"$d/script.txt"
  export VLS_DISPLAY=$display
  start_x "$size" "$wm"
  "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt" &
  vls=$!
  # The reply is being worked on: the panel shows its second step (the light blinks there).
  for _ in $(seq 600); do grep -q '^say' "$d/out.txt" && break; kill -0 $vls 2>/dev/null || break; sleep 0.1; done
  seen=no
  for _ in $(seq 300); do
    import -window root "$d/poll.png" 2>/dev/null && recording "$d/poll.png" "$width" && { seen=yes; break; }
    kill -0 $vls 2>/dev/null || break
  done
  if [ $seen = no ]; then
    fail "$name: the panel never showed the reply being worked on ($(tail -2 "$d/out.txt"))"
  else
    xdotool mousemove $(scale $HOME "$width") click 1
    # Shots until the dialogue has gone; after the first one the pointer goes to another button.
    n=0
    while [ $n -lt 60 ]; do
      n=$((n + 1))
      import -window root "$d/w$n.png" 2>/dev/null || break
      recording "$d/w$n.png" "$width" || break
      [ $n = 1 ] && xdotool mousemove $(scale $OTHER "$width")
    done
    # The shots of the wait: the dialogue still shown.
    lights="" changes=0 last="" hover=no
    for i in $(seq 1 $((n - 1))); do
      if near "$(pixel "$d/w$i.png" $LIGHT "$width")" $INK; then l=on; else l=off; fi
      [ -n "$last" ] && [ "$l" != "$last" ] && changes=$((changes + 1))
      last=$l lights="$lights $l"
      near "$(pixel "$d/w$i.png" $OTHER_EDGE "$width")" $HOVER && hover=yes
    done
    echo "$name: $((n - 1)) shots of the wait, light:$lights"
    [ $changes -ge 1 ] || fail "$name: the light did not blink during the wait ($lights)"
    [ $hover = yes ] || fail "$name: the tool button did not answer the pointer during the wait"
  fi
  wait $vls
  rc=$?
  stop_x
  unset VLS_DISPLAY
  [ $rc -eq 0 ] || fail "$name: VLS ended with $rc ($(tail -2 "$d/out.txt" "$d/err.txt"))"
  grep -q '^screen Acc' "$d/out.txt" || fail "$name: the home screen did not follow ($(tail -2 "$d/out.txt"))"
done

finish "run_recowait"
