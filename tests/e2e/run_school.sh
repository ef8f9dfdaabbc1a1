#!/usr/bin/env bash
# Courses, start-up and class stations as a school meets them, in the real VLS under Xvfb (a fresh
# world made by mkprofile for each run, the boxes answered and logged through VLS_MESSAGE_LOG):
#  - on the course choice a refused course (French: no speech model, 4778; a damaged course file,
#    4719) leaves the course that was open current: its title in the band, its frame, its dialogue
#    playing; the refused picture gives its message again when clicked again;
#  - each course of the demo root that the recogniser takes opens with its title, and a click on
#    a reply of its dialogue brings the next question;
#  - a start on a damaged course file says so (4719) as soon as the file is read, not after ten
#    seconds of retries (the driver's timing against a start on a good course);
#  - a first start whose data folder is read-only: one message, naming the folder with one kind
#    of separator, and the home screen, untracked;
#  - Setup started from "/" and from its own folder says the same whole texts, in its window;
#  - under openbox the window manager's active window is VLS's once start-up has ended, even when
#    another program had the focus; the question's sound stops while VLS is minimised, nothing
#    goes on meanwhile, and it plays again when VLS comes back.
#   run_school.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
SCRIPTS=$(cd "$(dirname "$0")/scripts" && pwd)
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
. "$(dirname "$0")/lib.sh"
[ $have_x = yes ] || exit 77
command -v xdotool >/dev/null && command -v xprop >/dev/null && command -v xlogo >/dev/null ||
  { echo "SKIP: xdotool, xprop or xlogo missing"; exit 77; }

texte() { "$BIN/lanquery" "$BIN/ANG45.LAN" "$1"; }
T4719=$(texte 4719) T4778=$(texte 4778) T4806=$(texte 4806)

# run NAME SCRIPT [SIZE]: VLS on the script in a window under openbox; its output in NAME/.
run() {
  local d=$OUT/$1 rc
  mkdir -p "$d"
  start_x "${3:-1024x768}" yes
  timeout 300 "$BIN/VLS" --script "$2" >"$d/out.txt" 2>"$d/err.txt"
  rc=$?
  stop_x
  [ $rc -eq 0 ] || fail "$1 exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt" | tr '\n' ' ')"
}
value() { grep -i "^\"$1\"=" "$VLS_USER_REGISTRY" | tail -1 | cut -d= -f2; }
# A course root of its own: the demo's files linked, what a case changes copied.
root_like_demo() {  # root_like_demo DIR
  rm -rf "$1"
  cp -rs "$DEMO" "$1"
}
cut_course() {  # cut_course FILE [BYTES]: the course file cut to half its size, or to BYTES
  local n
  n=$(stat -L -c %s "$1")
  head -c "${2:-$((n / 2))}" "$1" >"$1.cut"
  rm -f "$1"
  mv "$1.cut" "$1"
}

# ------------------------------------------------------------------ refused courses
R=$OUT/root-refus
root_like_demo "$R"
# Its header whole (the course list reads it), the rest cut.
cut_course "$R/ANG10002/cours.zq" 300
fresh_user refus "" "$R"
run refus "$(make_script choice-refused.txt "$OUT/refus")"
d=$OUT/refus
[ "$(grep -c "^4778	.*$T4778" "$d/messages.log")" = 2 ] || fail "refus: 4778 not shown twice ($(cut -f1 "$d/messages.log" | tr '\n' ' '))"
[ "$(grep -c "^4719	.*$T4719 At the station" "$d/messages.log")" = 1 ] ||
  fail "refus: 4719 naming the damaged course not shown once ($(cut -f1,4 "$d/messages.log" | tr '\n' '|'))"
# Every text line of the course choice after a refusal has the open course's title in the band.
n=$(grep -c '^text .*\[2051\] At the café' "$d/out.txt")
[ "$n" = 3 ] || fail "refus: the open course's title is not in the band after each refusal ($n of 3)"
[ "$(value DEMO_Course)" = '"ANG10001"' ] || fail "refus: the current course is $(value DEMO_Course)"
grep -q '^screen Dial' "$d/out.txt" || fail "refus: the open course's dialogue did not open ($(grep '^screen' "$d/out.txt" | tr '\n' ' '))"
grep -q '^sound$' "$d/out.txt" || fail "refus: the open course's dialogue played nothing"
# The green frame is around the open course's picture (the first), not around the refused one's.
for shot in refused-fr refused-again refused-zq; do
  expect_colour "refus $shot: frame of the open course" "$d/$shot.png" 96 240 1024 008000
  for xy in "368 240" "368 480"; do
    p=$(pixel "$d/$shot.png" $xy 1024)
    near "$p" 008000 && fail "refus $shot: a refused course's picture is framed as the current one ($xy)"
  done
done

# ------------------------------------------------------------------ each course that opens
for c in "1. At the café:Nothing for me, thank you.:four pounds fifty" \
  "2. At the station:To the city centre, please.:Thank you."; do
  IFS=: read -r titre reponse question2 <<<"$c"
  n=${titre%%.*}
  d=$OUT/cours-$n
  fresh_user "cours-$n"
  mkdir -p "$d"
  sed "s|@TITLE@|$titre|; s|@BAND@|${titre#*. }|; s|@REPLY@|$reponse|; s|@Q2@|$question2|; s|@OUT@|$d|g" "$SCRIPTS/course-open.txt" >"$d/script.txt"
  run "cours-$n" "$d/script.txt"
  grep -q "^text .*\[2051\] ${titre#*. }" "$d/out.txt" || fail "cours $n: its title is not in the band"
  grep -q "^until $question2" "$d/out.txt" || fail "cours $n: the click did not bring the next question ($(tail -2 "$d/out.txt" | tr '\n' ' '))"
  grep -q "^4719\|^4778" "$d/messages.log" 2>/dev/null && fail "cours $n: refused ($(cat "$d/messages.log"))"
done

# ------------------------------------------------------------------ a damaged course at start-up
# The start's length on the good demo, then with its only course damaged: 4719 comes at once.
for cas in bon abime; do
  r=$OUT/root-$cas
  rm -rf "$r"
  mkdir -p "$r"
  cp "$DEMO/CONFIGUR.CFG" "$r/"
  cp -rs "$DEMO/ANG10001" "$r/"
  [ $cas = abime ] && cut_course "$r/ANG10001/cours.zq"
  fresh_user "$cas" "" "$r"
  mkdir -p "$OUT/$cas"
  printf 'idle\nscreen\nquit\n' >"$OUT/$cas/script.txt"
  VLS_TIMING=1 run "$cas" "$OUT/$cas/script.txt"
done
debut() { sed -n 's/^started \[\([0-9]*\) ms\]$/\1/p' "$OUT/$1/out.txt"; }
grep -q "^4719	.*$T4719" "$OUT/abime/messages.log" || fail "abime: 4719 not shown ($(cat "$OUT/abime/messages.log" 2>/dev/null))"
if [ -n "$(debut bon)" ] && [ -n "$(debut abime)" ]; then
  [ "$(debut abime)" -le $(($(debut bon) + 2000)) ] ||
    fail "abime: start-up took $(debut abime) ms, the good course's $(debut bon) ms: 4719 came late"
else
  fail "abime: no start-up time ($(head -1 "$OUT/bon/out.txt") / $(head -1 "$OUT/abime/out.txt"))"
fi

# ------------------------------------------------------------------ a read-only data folder
if [ "$(id -u)" = 0 ]; then NS=(unshare -m); else NS=(unshare -rm); fi
if ! "${NS[@]}" true 2>/dev/null; then
  echo "SKIP: no mount namespace: the read-only data folder is not tried"
else
  fresh_user lecture
  mkdir -p "$VLS_DATA_DIR"
  d=$OUT/lecture
  printf 'idle\nscreen\nquit\n' >"$d/script.txt"
  start_x 1024x768 yes
  "${NS[@]}" sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec timeout 300 "$2" --script "$3"' \
    sh "$VLS_DATA_DIR" "$BIN/VLS" "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  rc=$?
  stop_x
  [ $rc = 0 ] || fail "lecture: VLS ended with $rc ($(tail -2 "$d/err.txt" | tr '\n' ' '))"
  grep -q '^screen Acc' "$d/out.txt" || fail "lecture: no home screen ($(tail -2 "$d/out.txt" | tr '\n' ' '))"
  [ "$(wc -l <"$d/messages.log")" = 1 ] || fail "lecture: $(wc -l <"$d/messages.log") messages: $(cut -f1,4 "$d/messages.log" | tr '\n' '|')"
  grep -qF "$T4806 $VLS_DATA_DIR/Tracking" "$d/messages.log" || fail "lecture: the message does not name the folder ($(cat "$d/messages.log"))"
  grep -q '\\' "$d/messages.log" && fail "lecture: a path with '\\' ($(cat "$d/messages.log"))"
fi

# ------------------------------------------------------------------ Setup from anywhere
# Nothing installed and no installer: the same whole message from "/" and from Setup's folder, in
# a window titled Setup.
for depuis in / "$BIN"; do
  n=setup-$(basename "$depuis")
  [ "$depuis" = / ] && n=setup-root
  mkdir -p "$OUT/$n"
  export VLS_USER_REGISTRY=$OUT/$n/user.reg VLS_MACHINE_REGISTRY=$OUT/$n/machine.reg \
    VLS_RUNTIME_DIR=$OUT/$n/run VLS_MESSAGE_LOG=$OUT/$n/messages.log
  : >"$VLS_USER_REGISTRY"
  mkdir -p "$VLS_RUNTIME_DIR"
  unset VLS_MSGBOX_REPONSES
  start_x 1024x768 yes
  (cd "$depuis" && exec timeout -k 5 60 "$BIN/Setup" >"$OUT/$n/out.txt" 2>"$OUT/$n/err.txt") &
  pid=$!
  w=
  for _ in $(seq 300); do
    w=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Setup\":" { print $1; exit }')
    [ -n "$w" ] && break
    sleep 0.1
  done
  if [ -z "$w" ]; then
    fail "$n: no window named Setup"
  else
    import -window root "$OUT/$n/shot.png"
    # Its one button: centred, near the bottom edge.
    read -r x y ww h < <(xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
    xdotool mousemove $((x + ww / 2)) $((y + h - 42)) click 1
  fi
  wait "$pid"
  stop_x
  unset VLS_MACHINE_REGISTRY
done
cmp -s "$OUT/setup-root/messages.log" "$OUT/setup-bin/messages.log" ||
  fail "Setup: from / it says $(cut -f3 "$OUT/setup-root/messages.log" | tr '\n' '|'), from its folder $(cut -f3 "$OUT/setup-bin/messages.log" | tr '\n' '|')"
grep -q '?\|Cannot find' "$OUT/setup-root/messages.log" && fail "Setup from /: texts not whole ($(cat "$OUT/setup-root/messages.log"))"

# ------------------------------------------------------------------ the active window, away and back
actif() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '/window id/ { print $NF }'; }
nom_de() { xprop -id "$1" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME([^)]*) = "\(.*\)"$/\1/p'; }
until_ok() {  # until_ok SECONDS COMMAND...
  local n=$(($1 * 10))
  shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
ligne() { grep -q "$1" "$OUT/absent/out.txt"; }
fresh_user absent
d=$OUT/absent
s=$(make_script away.txt "$d")
start_x 1024x768 yes
# Another program has the focus while VLS starts.
xlogo -geometry 300x200+100+100 >/dev/null 2>&1 &
XLOGO=$!
X=$(timeout 20 xdotool search --sync --onlyvisible --class xlogo 2>/dev/null | head -1)
[ -n "$X" ] && xdotool windowactivate --sync "$X" 2>/dev/null
timeout 300 "$BIN/VLS" --script "$s" >"$d/out.txt" 2>"$d/err.txt" &
PID=$!
if ! until_ok 90 ligne '^screen Acc'; then
  fail "absent: VLS did not reach its home screen ($(tail -2 "$d/err.txt" | tr '\n' ' '))"
else
  W=$(actif)
  [ "$(nom_de "$W")" = VLS ] || fail "absent: after start-up the active window is '$(nom_de "$W")', not VLS's"
  import -window root "$d/started.png"
  # The question plays: VLS is minimised, and comes back once it has been away a while.
  until_ok 90 ligne '^sound$' || fail "absent: the question played no sound"
  xdotool windowminimize "$W"
  until_ok 90 ligne '^text' || fail "absent: the script did not go on while VLS was away"
  import -window root "$d/away.png"
  xdotool windowactivate "$W" 2>/dev/null
  until_ok 90 ligne '^quit' || fail "absent: the question did not play again on return ($(tail -2 "$d/out.txt" | tr '\n' ' '))"
fi
wait "$PID"
rc=$?
kill "$XLOGO" 2>/dev/null
stop_x
[ $rc = 0 ] || fail "absent: VLS ended with $rc ($(tail -n 3 "$d/out.txt" | tr '\n' ' '))"
# Away: the question stopped, and the dialogue did not go on to the learner's turn meanwhile.
grep -q '^quiet$' "$d/out.txt" || fail "absent: the sound did not stop while away"
grep '^text' "$d/out.txt" | head -1 | grep -q 'No microphone was found' && fail "absent: the dialogue went on while VLS was away"
[ "$(grep -c '^sound$' "$d/out.txt")" = 2 ] || fail "absent: the question did not play again on return"

[ $failures -eq 0 ] && echo "run_school: all passed"
exit $((failures > 0))
