#!/usr/bin/env bash
# Start-up as a new user and as a school meet it, in a real window under Xvfb with openbox.
# - Messages before the program's display exists (no profile) and every message of Setup show in
#   a message window titled with the program's name: the shot is not blank, the text is the
#   message's, OK ends the program; without any display the same text reaches standard error.
# - A course root without a course (4701) and a damaged course (4719 naming the course as the
#   learner knows it) show in the program's own box; the first ends start-up, the second goes on
#   to the home screen.
# - A course root on a CD-ROM drive without its disc: 12304 until the disc is in (OK tries again)
#   or the learner gives up (Cancel ends start-up); with the installation disc in it, 12302; a
#   disc with a configuration but no course is asked for the same way.
#   run_startup.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
export ASAN_OPTIONS=detect_leaks=0
. "$(dirname "$0")/lib.sh"
need_x
need xdotool xprop

texte() { "$BIN/lanquery" "$BIN/ANG45.LAN" "$1"; }
T4701=$(texte 4701) T4719=$(texte 4719) T12302=$(texte 12302) T12304=$(texte 12304)
T10524=$(texte 10524 | sed 's/^@s //')

# The id of the visible window titled exactly TITLE, once it shows (at most 60 s).
fenetre() {
  local id
  for _ in $(seq 600); do
    id=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" '$2 == t { print $1; exit }')
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}
# A shot of the screen once it is not of one colour (the window drawn); false after 10 tries.
shot_non_vide() {
  local sd
  for _ in $(seq 10); do
    import -window root "$1" 2>/dev/null
    sd=$(convert "$1" -format '%[fx:standard_deviation]' info: 2>/dev/null)
    awk -v s="${sd:-0}" 'BEGIN { exit !(s > 0.01) }' && return 0
    sleep 0.3
  done
  return 1
}
titre_de() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p'; }
# The one button of a message window: centred, near its bottom edge.
cliquer_ok() {
  local x y w h
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
  xdotool mousemove $((x + w / 2)) $((y + h - 42)) click 1
}

# message_window NAME TITLE TEXT PROGRAM ARGS...: the program, run in the background, shows a
# message window titled TITLE; it is shot, its title read, its text found in the message log,
# and OK clicked; the program's status is left in $OUT/NAME/rc.
message_window() {
  local n=$1 titre=$2 attendu=$3 d=$OUT/$1 w pid
  shift 3
  mkdir -p "$d"
  start_x 1024x768 yes
  timeout -k 5 60 "$@" >"$d/out.txt" 2>"$d/err.txt" &
  pid=$!
  w=$(fenetre "$titre")
  if [ -z "$w" ]; then
    fail "$n: no window titled $titre ($(tail -2 "$d/err.txt"))"
    kill "$pid" 2>/dev/null
  else
    shot_non_vide "$d/shot.png" || fail "$n: the shot of the message window is blank"
    [ "$(titre_de "$w")" = "$titre" ] || fail "$n: the window's title is '$(titre_de "$w")', not $titre"
    grep -qF -- "$attendu" "$VLS_MESSAGE_LOG" 2>/dev/null || fail "$n: the message log lacks '$attendu'"
    cliquer_ok "$w"
  fi
  wait "$pid"
  echo $? >"$d/rc"
  stop_x
}
# (a program that stays, its window not answered, is ended by its time-out)

# no_display NAME TEXT PROGRAM ARGS...: without any display the text reaches standard error.
no_display() {
  local n=$1 attendu=$2 d=$OUT/$1-nodisplay
  shift 2
  mkdir -p "$d"
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$@" >"$d/out.txt" 2>"$d/err.txt"
  echo $? >"$d/rc"
  grep -qF -- "$attendu" "$d/err.txt" || fail "$n without display: standard error lacks '$attendu'"
}

# ------------------------------------------------------------------ no profile
fresh_user noprofile noprofile
unset VLS_MSGBOX_REPONSES
no_display noprofile "$T10524" "$BIN/VLS"
[ "$(cat "$OUT/noprofile-nodisplay/rc")" = 1 ] || fail "noprofile without display: status $(cat "$OUT/noprofile-nodisplay/rc")"
# The program's name as its configuration gives it (the message log's title): the title of its
# message windows.
NOM=$(awk -F'\t' 'NR == 1 { print $3 }' "$VLS_MESSAGE_LOG")
[ -n "$NOM" ] || fail "noprofile: the message has no title"
rm -f "$VLS_MESSAGE_LOG"
message_window noprofile "${NOM:-VLS}" "$T10524" "$BIN/VLS"
[ "$(cat "$OUT/noprofile/rc")" = 1 ] || fail "noprofile: VLS ended with $(cat "$OUT/noprofile/rc"), not 1"

# ------------------------------------------------------------------ Setup's messages
# A: nothing installed, no installer on the medium; B: the installed program has gone;
# D: the installation lacks its program; F: the medium's program is newer than the installed one.
setup_case() {  # setup_case NAME TEXT
  local n=$1 med=$OUT/setup-$1/medium inst=$OUT/setup-$1/inst k
  rm -rf "$OUT/setup-$1"
  mkdir -p "$med" "$inst"
  export VLS_USER_REGISTRY=$OUT/setup-$1/user.reg VLS_MACHINE_REGISTRY=$OUT/setup-$1/machine.reg \
    VLS_RUNTIME_DIR=$OUT/setup-$1/run VLS_MESSAGE_LOG=$OUT/setup-$1/messages.log
  mkdir -p "$VLS_RUNTIME_DIR"
  cp "$BIN/ANG45.LAN" "$med/"
  k='[HKEY_CURRENT_USER\Software\Dovrane\Velisandro\Ver35w\Main]'
  case $n in
    A) : >"$VLS_USER_REGISTRY" ;;
    B) printf 'REGEDIT4\n\n%s\n"AutoBoot"="%s"\n' "$k" "$inst/gone/VLS.EXE" >"$VLS_USER_REGISTRY" ;;
    D) : >"$inst/launcher"
       printf 'REGEDIT4\n\n%s\n"AutoBoot"="%s"\n' "$k" "$inst/launcher" >"$VLS_USER_REGISTRY"
       cp "$FIXTURES/vls-3.5.5" "$med/VLS.EXE" ;;
    F) cp "$FIXTURES/vls-3.5.5" "$inst/VLS.EXE"
       printf 'REGEDIT4\n\n%s\n"AutoBoot"="%s"\n' "$k" "$inst/VLS.EXE" >"$VLS_USER_REGISTRY"
       cp "$FIXTURES/vls-3.5.6" "$med/VLS.EXE" ;;
  esac
  cp "$VLS_USER_REGISTRY" "$VLS_USER_REGISTRY.avant"
  cd "$med" || return
  message_window "setup-$n/run" Setup "$2" "$BIN/Setup"
  [ "$(cat "$OUT/setup-$n/run/rc")" = 0 ] || fail "Setup $n ended with $(cat "$OUT/setup-$n/run/rc")"
  # The same case again (B removed the settings it found).
  cp "$VLS_USER_REGISTRY.avant" "$VLS_USER_REGISTRY"
  no_display "setup-$n/run" "$2" "$BIN/Setup"
  cd "$OUT" || return
}
FIXTURES=$BIN/../tests/setup-fixtures
T4718=$("$BIN/lanquery" "$BIN/ANG45.LAN" 4718)
setup_case A "$T4718 upset.exe"
setup_case B "$T4718"upset.exe
setup_case D "$T4718$OUT/setup-D/inst/VLS.EXE"
setup_case F "$(texte 11199 | cut -c1-20)"
unset VLS_MACHINE_REGISTRY

# ------------------------------------------------------------------ in the program's display
# run_box NAME ROOT SCRIPT: VLS on a root, its script run inside the boxes of start-up.
run_box() {
  local d=$OUT/$1
  mkdir -p "$d"
  printf '%b' "$3" >"$d/script.txt"
  start_x 1024x768 yes
  timeout 180 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  echo $? >"$d/rc"
  stop_x
}
# user_box NAME ROOT KEYS: run_box for a fresh user of that course root, boxes answered by KEYS.
user_box() {
  fresh_user "$1" "" "$2"
  unset VLS_MSGBOX_REPONSES
  run_box "$1" "$OUT/$1" "$3"
}

# A root that is set up (its configuration) and holds no course.
mkdir -p "$OUT/root-vide"
cp "$DEMO/CONFIGUR.CFG" "$OUT/root-vide/"
user_box vide "$OUT/root-vide" "shot $OUT/vide/box.png\nkey Return\n"
grep -qF "$T4701" "$OUT/vide/messages.log" || fail "vide: message 4701 not shown ($(cat "$OUT/vide/messages.log"))"
grep -q "setup for this user\|not set up" "$OUT/vide/messages.log" && fail "vide: told the profile is not set up"
[ "$(cat "$OUT/vide/rc")" != 0 ] || fail "vide: start-up did not end"

# A course whose file is damaged: named by its title, and the program goes on.
mkdir -p "$OUT/root-abime"
cp "$DEMO/CONFIGUR.CFG" "$OUT/root-abime/"
cp -r "$DEMO/ANG10001" "$OUT/root-abime/"
zq=$OUT/root-abime/ANG10001/cours.zq
head -c 1200 "$zq" >"$zq.cut" && mv "$zq.cut" "$zq"
user_box abime "$OUT/root-abime" "shot $OUT/abime/box.png\nkey Return\nscreen\nquit\n"
grep -q "^4719	.*$T4719 .*\(ANG10001\|[A-Za-z]\)" "$OUT/abime/messages.log" ||
  fail "abime: message 4719 not shown ($(cat "$OUT/abime/messages.log"))"
grep -q "^4719	.*$T4719 ANG10001$" "$OUT/abime/messages.log" && fail "abime: the course is named by its code only"
grep -q "^screen Acc" "$OUT/abime/out.txt" || fail "abime: no home screen after the message ($(tail -2 "$OUT/abime/out.txt"))"

# ------------------------------------------------------------------ the course medium
# The course root on a CD-ROM drive (the mount table says so) with no disc in it: 12304 is asked
# again after OK, Cancel ends start-up; with the disc put in while it asks, OK goes on.
DISQUE=$OUT/cdrom INSTALLATION=$OUT/cdrom-installation
mkdir -p "$DISQUE" "$INSTALLATION"
export VLS_MOUNT_TABLE=$OUT/mountinfo
{ cat /proc/self/mountinfo; echo "901 1 11:0 / $DISQUE ro - iso9660 /dev/sr9 ro"
  echo "902 1 11:1 / $INSTALLATION ro - iso9660 /dev/sr8 ro"; } >"$VLS_MOUNT_TABLE"
# The drive holds the installation disc instead of the course's: 12302, and Cancel ends start-up.
touch "$INSTALLATION/vls.exe" "$INSTALLATION/data.z" "$INSTALLATION/setup.exe"
user_box installation "$INSTALLATION" "key Escape\n"
grep -q "^12302	.*$T12302" "$OUT/installation/messages.log" ||
  fail "installation: 12302 not asked ($(cat "$OUT/installation/messages.log"))"
grep -q "^12304	" "$OUT/installation/messages.log" && fail "installation: asked for the course disc"
[ "$(cat "$OUT/installation/rc")" != 0 ] || fail "installation: start-up did not end"
user_box sansdisque "$DISQUE" "key Return\nkey Escape\n"
# A disc that holds a configuration but no course is not the course disc: asked for, not 4701.
DISQUE_CFG=$OUT/cdrom-cfg
mkdir -p "$DISQUE_CFG"
cp "$DEMO/CONFIGUR.CFG" "$DISQUE_CFG/"
{ cat "$VLS_MOUNT_TABLE"; echo "903 1 11:2 / $DISQUE_CFG ro - iso9660 /dev/sr7 ro"; } >"$VLS_MOUNT_TABLE.cfg"
mv "$VLS_MOUNT_TABLE.cfg" "$VLS_MOUNT_TABLE"
user_box disquecfg "$DISQUE_CFG" "key Escape\n"
grep -q "^12304	.*$T12304" "$OUT/disquecfg/messages.log" ||
  fail "disquecfg: the course disc was not asked for ($(cut -f1 "$OUT/disquecfg/messages.log" | tr '\n' ' '))"
grep -q "^4701	" "$OUT/disquecfg/messages.log" && fail "disquecfg: told no course was found"
[ "$(grep -c "^12304	.*$T12304" "$OUT/sansdisque/messages.log")" = 2 ] ||
  fail "sansdisque: 12304 not asked twice ($(cat "$OUT/sansdisque/messages.log"))"
[ "$(cat "$OUT/sansdisque/rc")" != 0 ] || fail "sansdisque: start-up did not end"
# The session ends (SIGTERM) while start-up asks for the disc: the question goes and the program
# ends, without asking again.
fresh_user arret "" "$DISQUE"
unset VLS_MSGBOX_REPONSES
mkdir -p "$OUT/arret"
start_x 1024x768 yes
"$BIN/VLS" >"$OUT/arret/out.txt" 2>"$OUT/arret/err.txt" &
pid=$!
for _ in $(seq 600); do grep -q "^12304	" "$OUT/arret/messages.log" 2>/dev/null && break; sleep 0.1; done
shot_non_vide "$OUT/arret/box.png" || fail "arret: the question is not drawn"
kill -TERM "$pid"
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  fail "arret: VLS still runs 30 s after SIGTERM"
  kill -KILL "$pid"
fi
wait "$pid"
echo $? >"$OUT/arret/rc"
stop_x
[ "$(grep -c "^12304	" "$OUT/arret/messages.log")" = 1 ] || fail "arret: 12304 not asked once ($(cat "$OUT/arret/messages.log"))"
[ "$(cat "$OUT/arret/rc")" = 1 ] || fail "arret: VLS ended with $(cat "$OUT/arret/rc"), not 1"
fresh_user disque "" "$DISQUE"
unset VLS_MSGBOX_REPONSES
printf 'closed\nidle\ntype Ada\nkey Return\nidle\nscreen\nquit\n' >"$OUT/disque/script.txt"
start_x 1024x768 yes
timeout 180 "$BIN/VLS" --script "$OUT/disque/script.txt" >"$OUT/disque/out.txt" 2>"$OUT/disque/err.txt" &
pid=$!
for _ in $(seq 600); do grep -q "^12304	" "$OUT/disque/messages.log" 2>/dev/null && break; sleep 0.1; done
# Drawn, so its loop takes the key.
shot_non_vide "$OUT/disque/box.png" || fail "disque: the question is not drawn"
# The disc goes in; the learner presses Return on the question.
cp "$DEMO/CONFIGUR.CFG" "$DISQUE/"
cp -r "$DEMO/ANG10001" "$DISQUE/"
xdotool key Return
wait "$pid"
echo $? >"$OUT/disque/rc"
stop_x
unset VLS_MOUNT_TABLE
[ "$(grep -c "^12304	" "$OUT/disque/messages.log")" = 1 ] || fail "disque: 12304 not asked once ($(cat "$OUT/disque/messages.log"))"
grep -q "^screen Acc" "$OUT/disque/out.txt" || fail "disque: no home screen once the disc is in ($(tail -2 "$OUT/disque/out.txt"))"

finish "run_startup"
