#!/usr/bin/env bash
# Navigation as a learner meets it, in a real window under Xvfb with openbox:
#  - from a dialogue question, the command of its exercise menu's "Picture and word" item opens
#    the exercise screen on that page (E10, L06);
#  - a tutorial program that cannot start: its message is on the X screen over the course's
#    window, which stays mapped throughout (E10 with openbox, L06 without a window manager);
#  - the exercise screen's and the reference book's tabs, a shot after each change on the four
#    display sets: the screen title stays drawn in the title band.
# The screenshots stay in OUT_DIR for a look by eye.
#   run_nav.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
SCRIPTS=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 VLS_SEED=7
. "$(dirname "$0")/../lib.sh"
need_x

run() {  # run DIR SIZE SCRIPT WM
  start_x "$2" "${4:-yes}"
  timeout 300 "$BIN/VLS" --script "$3" >"$1/out.txt" 2>"$1/err.txt"
  local rc=$?
  stop_x
  [ $rc -eq 0 ] || fail "$(basename "$1") exited $rc: $(tail -n 3 "$1/out.txt" "$1/err.txt")"
}
screens() { grep '^screen' "$1/out.txt" | awk '{print $2}' | paste -sd' '; }

# White pixels of a shot inside a rectangle given in 1024 x 768 places (X1 Y1 X2 Y2).
blancs() {  # blancs FILE WIDTH X1 Y1 X2 Y2
  local s=1 x1=$3 y1=$4 x2=$5 y2=$6
  if [ "$2" = 640 ]; then x1=$((x1 * 5 / 8)) y1=$((y1 * 5 / 8)) x2=$((x2 * 5 / 8)) y2=$((y2 * 5 / 8)); fi
  convert "$1" -crop "$((x2 - x1))x$((y2 - y1))+$x1+$y1" +repage -fill black +opaque white -fill white -opaque white \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}

# ---- from a dialogue question to "Picture and word"
for set in E10:1024x768x16 L06:640x480x8; do
  IFS=: read -r name display <<<"$set"
  w=${display%%x*}
  export VLS_DISPLAY=$display
  d=$OUT/$name-menu
  fresh_user "$name-menu"
  mkdir -p "$d"
  run "$d" "${display%x*}" "$(set_script menu.txt "$d" "$w")"
  [ "$(screens "$d")" = "Dial Exo" ] || fail "$name menu: screens $(screens "$d")"
  grep -q '^text.*\[2052\] Picture and word' "$d/out.txt" || fail "$name menu: the page's title: $(grep '^text' "$d/out.txt" | tail -1)"
done

# ---- a tutorial program that cannot start
root=$OUT/root
mkdir -p "$root"
cp -r "$DEMO"/. "$root"
mkdir -p "$root/tutor"
printf 'not a program\n' >"$root/tutor/ang.exe"
chmod -x "$root/tutor/ang.exe"
# How many top-level windows of VLS are mapped, and whether the course's window is one of them
# (the whole tree: a window manager puts each in a frame of its own).
vus() {
  local id n=0 main=no
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"VLS"/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    n=$((n + 1))
    xwininfo -id "$id" | grep -q "Width: $1" && main=yes
  done
  echo "$n $main"
}
watch_windows() {  # watch_windows WIDTH DIR
  local last= s
  while :; do
    # The script's shot is taken while the message shows: the X screen then, as a learner sees it.
    # First in the round, so that a slow round on a loaded machine does not take it after the box.
    [ -e "$2/message.png" ] && [ ! -e "$2/xscreen.png" ] && import -window root "$2/xscreen.png" 2>/dev/null
    s=$(vus "$1")
    if [ "$s" != "$last" ]; then
      echo "$s" && last=$s
    fi
    sleep 0.05
  done
}
for set in E10:1024x768x16:yes L06:640x480x8:no; do
  IFS=: read -r name display wm <<<"$set"
  w=${display%%x*}
  export VLS_DISPLAY=$display
  d=$OUT/$name-tutor
  fresh_user "$name-tutor" profile "$root"
  unset VLS_MSGBOX_REPONSES  # the box is really shown
  mkdir -p "$d"
  make_script broken-tutor.txt "$d" >/dev/null
  start_x "${display%x*}" "$wm"
  watch_windows "$w" "$d" >"$d/windows.txt" &
  watcher=$!
  timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  rc=$?
  kill $watcher 2>/dev/null
  wait $watcher 2>/dev/null
  stop_x
  [ $rc -eq 0 ] || fail "$name tutor exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  [ "$(screens "$d")" = "Acc Acc" ] || fail "$name tutor: screens $(screens "$d")"
  grep -q "^10563	" "$d/messages.log" || fail "$name tutor: the tutorial's message was not asked ($(cut -f1 "$d/messages.log" | paste -sd,))"
  # The course's window is still mapped when the script ends (start-up may map and unmap other
  # windows of the program before it; the watch may miss states, never invent them).
  awk '{ prev = last; last = $1 } END { exit !(last >= 1 || prev >= 1) }' "$d/windows.txt" ||
    fail "$name tutor: the course's window went away: $(paste -sd, "$d/windows.txt")"
  # The message box stands in the middle of the window while it is asked, and is gone after.
  box="$((w * 300 / 1024))x$((w * 160 / 1024))+$((w * 362 / 1024))+$((w * 260 / 1024))"
  n=$(convert "$d/message.png" -crop "$box" +repage "$d/a.png" && convert "$d/after.png" -crop "$box" +repage "$d/b.png" &&
    compare -metric AE "$d/a.png" "$d/b.png" null: 2>&1)
  [ "${n%%.*}" -gt 300 ] 2>/dev/null || fail "$name tutor: no message box in the shot ($n pixels differ)"
  # The X screen while the message is asked: the course's window is there, with its title band.
  if [ -s "$d/xscreen.png" ]; then
    expect_colour "$name tutor: the X screen under the message" "$d/xscreen.png" 600 30 "$w" 1b4965
  else
    fail "$name tutor: no picture of the X screen with the message"
  fi
done

# ---- the tabs, and the title after each change
for set in E10:1024x768x16 E06:640x480x16 L10:1024x768x8 L06:640x480x8; do
  IFS=: read -r name display <<<"$set"
  w=${display%%x*}
  export VLS_DISPLAY=$display
  d=$OUT/$name-tabs
  fresh_user "$name-tabs"
  mkdir -p "$d"
  run "$d" "${display%x*}" "$(make_script tabs.txt "$d")"
  [ "$(screens "$d")" = "Exo GraDi" ] || fail "$name tabs: screens $(screens "$d")"
  for shot in "$d"/exo-*.png "$d"/book-*.png; do
    [ -s "$shot" ] || { fail "$name tabs: no $(basename "$shot")"; continue; }
    n=$(blancs "$shot" "$w" 600 8 1000 64)
    [ "${n:-0}" -gt 20 ] || fail "$name tabs: no screen title in $(basename "$shot") ($n white pixels)"
  done
done
echo "screenshots in $OUT/*/"
finish "navigation runs"
