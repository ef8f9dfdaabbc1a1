#!/usr/bin/env bash
# The exercise pages in the real VLS through its script driver, headless and in a window under
# Xvfb (no window manager), on E10 and L06: each script's commands must all be carried out, the
# program must end with status 0, and the tracking events the script's "# events:" line names
# must be in the learner's tracking file (read with evtdump). Shots are left in OUT_DIR.
# A script's header lines may also say:
#   # x-only                 run in a window only (the script waits for sounds or takes)
#   # whole course           on the demo course as it is built (every exercise of every type)
#   # results: TYPE N STATES the learner's results stream (exolist --results) shows exercise N of
#                            TYPE with these part states ("2/2 2/2 2/2")
#   # takes                  it says the learner's takes (@TAKES@/NAME.wav, spoken by espeak-ng)
#   # setting SECTION KEY N  a dword setting of the learner's profile
#   # expect: TEXT           a line of the program's output that holds TEXT
#   # event: REGEX           a line of the tracking records (events, exercise summaries, video
#                            questions, as evtdump prints them) that matches REGEX
#   run_exercises.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
rm -rf "$OUT"
mkdir -p "$OUT"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A part left out for want of a tool makes the run skipped (77, ctest's SKIP_RETURN_CODE) rather
# than passed, once the rest has passed.
skipped=0
skip_part() { echo "SKIP: $*"; skipped=$((skipped + 1)); }

# A copy of the demo course with one exercise of types 5 and 7 (the three-sentence dictation and
# the first missing word), so that a script knows which exercise it answers.
WHOLE=$DEMO
cp -r "$DEMO" "$OUT/demo"
DEMO=$OUT/demo
ex=$DEMO/ANG10001/EXERCICE
awk '/^\{002\}/ { on = 1; print "{001}"; next } on' "$ex/Type5.enf" >"$ex/Type5.enf.new" && mv "$ex/Type5.enf.new" "$ex/Type5.enf"
awk '/^\[/ { t = $0 } (t == "[Type5]" || t == "[Type7]") && /^Nb=/ { print "Nb=1"; next } { print }' "$ex/EXERCICE.INI" \
  >"$ex/EXERCICE.INI.new" && mv "$ex/EXERCICE.INI.new" "$ex/EXERCICE.INI"

# The learner's takes: espeak-ng (another voice than the course's), then 16 kHz mono without
# dither, as a microphone gives them to the engine.
TAKES=$OUT/takes
have_takes=yes
command -v espeak-ng >/dev/null && command -v sox >/dev/null || have_takes=no
if [ $have_takes = yes ]; then
  mkdir -p "$TAKES"
  take() {
    espeak-ng -v en-us+m3 -s 140 -w "$TAKES/$1.raw.wav" "$2" && sox "$TAKES/$1.raw.wav" -r 16000 -c 1 -b 16 -D "$TAKES/$1.wav"
    rm -f "$TAKES/$1.raw.wav"
  }
  take drink "drink"
  take cup "a cup"
else
  skip_part "espeak-ng or sox missing: no spoken takes"
fi

fresh_user() {  # fresh_user DIR SCRIPT
  local u=$1 script=$2
  rm -rf "$u"
  mkdir -p "$u"
  export VLS_USER_REGISTRY=$u/registry.reg VLS_STATE_DIR=$u/state VLS_DATA_DIR=$u/data \
    VLS_CONFIG_DIR=$u/config VLS_RUNTIME_DIR=$u/run VLS_MESSAGE_LOG=$u/messages.log VLS_MSGBOX_REPONSES=1
  local demo=$DEMO
  grep -q '^# whole course' "$SCRIPTS/$script" && demo=$WHOLE
  "$BIN/mkprofile" Ver35 "$demo" >/dev/null
  # Detailed tracking, so that the day's log keeps every event.
  printf '\n[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\PRO]\n"TrackingMode"=dword:00000002\n' \
    >>"$VLS_USER_REGISTRY"
  local section key value
  while read -r section key value; do
    printf '\n[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\%s]\n"%s"=dword:%08x\n' "$section" "$key" "$value" \
      >>"$VLS_USER_REGISTRY"
  done < <(sed -n 's/^# setting //p' "$SCRIPTS/$script")
}

# A script's shots at 640 x 480 take the 06 places: "@06 click X Y" lines replace the plain ones.
make_script() {  # make_script SCRIPT OUT SET
  local res=${3#?}
  awk -v res="$res" -v out="$2" '
    /^@06 / { if (res == "06") { sub(/^@06 /, ""); print } ; next }
    /^@10 / { if (res == "10") { sub(/^@10 /, ""); print } ; next }
    { print }' "$SCRIPTS/$1" | sed "s|@OUT@|$2|g; s|@SCRIPTS@|$SCRIPTS|g; s|@TAKES@|$TAKES|g" >"$2/script.txt"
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
[ $have_x = yes ] || skip_part "Xvfb missing: only the headless runs"

check_run() {  # check_run DIR SCRIPT RC
  local d=$1 script=$2 rc=$3
  [ "$rc" -eq 0 ] || fail "$d: exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  grep -q '^error' "$d/out.txt" && fail "$d: $(grep '^error' "$d/out.txt" | head -3)"
  local want
  want=$(sed -n 's/^# events: //p' "$SCRIPTS/$script")
  : >"$d/events.txt"
  # Every tracking file: the day's event logs (".../Suivi/<day>/Suivi"), the exercise summaries
  # (".../Suivi/ExerciceNN") and the video questions (".../Suivi/Video"), then the results streams
  # (".../Exercices") as the exercise list reads them. Each file is listed once, and a stream
  # that holds nothing is not read: it has no record to print, and every tool run costs a start.
  : >"$d/results.txt"
  local f flux taille genre
  while IFS= read -r f; do
    while read -r genre flux taille; do
      [ "$genre" = stream ] && [ "${taille:-0}" -gt 0 ] || continue
      [[ $flux =~ /Suivi/([^/]+/Suivi|Video|Exercice[0-9][0-9])$ || $flux =~ /Exercices$ ]] || continue
      "$BIN/cfbtool" cat "$f" "$flux" >"$d/flux.bin" 2>/dev/null || continue
      case $flux in
        */Suivi/Video) "$BIN/evtdump" --video "$d/flux.bin" >>"$d/events.txt" 2>&1 ;;
        */Suivi/Exercice[0-9][0-9]) "$BIN/evtdump" --exercices $((10#${flux##*Exercice})) "$d/flux.bin" >>"$d/events.txt" 2>&1 ;;
        */Suivi/*/Suivi) "$BIN/evtdump" "$d/flux.bin" >>"$d/events.txt" 2>&1 ;;
      esac
      case $flux in */Exercices) "$BIN/exolist" --results "$d/flux.bin" >>"$d/results.txt" 2>&1 ;; esac
    done < <("$BIN/cfbtool" list "$f" 2>/dev/null)
  done < <(find "$VLS_DATA_DIR" -type f -iname '*.fup' 2>/dev/null)
  local type numero etats
  while read -r type numero etats; do
    awk -v t="$type" -v n="$numero" -v e="$etats" '
      /^type / { cur = $2 + 0 } cur == t && $1 == n ":" { sub(/.*parts [0-9]+\/[0-9]+: */, ""); if ($0 == e) ok = 1 }
      END { exit !ok }' "$d/results.txt" || fail "$d: exercise $numero of type $type has not the part states $etats"
  done < <(sed -n 's/^# results: //p' "$SCRIPTS/$script")
  for e in $want; do
    grep -qw "$e" "$d/events.txt" || fail "$d: no $e event recorded"
  done
  local line
  while IFS= read -r line; do
    LC_ALL=C grep -qF -- "$line" "$d/out.txt" || fail "$d: no output line with: $line"
  done < <(sed -n 's/^# expect: //p' "$SCRIPTS/$script")
  while IFS= read -r line; do
    LC_ALL=C grep -qE -- "$line" "$d/events.txt" || fail "$d: no tracking record matching: $line"
  done < <(sed -n 's/^# event: //p' "$SCRIPTS/$script")
}

for script in $(cd "$SCRIPTS" && ls *.txt); do
  if grep -q '^# takes' "$SCRIPTS/$script" && [ $have_takes = no ]; then
    echo "SKIP: $script (no takes)"
    continue
  fi
  for set in E10:1024x768:16 L06:640x480:8; do
    IFS=: read -r name size depth <<<"$set"
    export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth
    # Scripts that wait for sounds to end run in a window only: the headless twin's time is its own.
    if ! grep -q '^# x-only' "$SCRIPTS/$script"; then
      d=$OUT/${script%.txt}-$name-headless
      fresh_user "$d" "$script"
      s=$(make_script "$script" "$d" "$name")
      VLS_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 timeout 300 "$BIN/VLS" --script "$s" >"$d/out.txt" 2>"$d/err.txt"
      check_run "$d" "$script" $?
    fi
    if [ $have_x = yes ]; then
      d=$OUT/${script%.txt}-$name-x
      fresh_user "$d" "$script"
      s=$(make_script "$script" "$d" "$name")
      start_x "$size"
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 timeout 300 "$BIN/VLS" --script "$s" >"$d/out.txt" 2>"$d/err.txt"
      rc=$?
      stop_x
      check_run "$d" "$script" $rc
    fi
  done
done
[ $failures -eq 0 ] || { echo "exercise runs: $failures failures"; exit 1; }
[ $skipped -eq 0 ] || { echo "exercise runs: passed, $skipped part(s) skipped"; exit 77; }
echo "all exercise runs passed"
