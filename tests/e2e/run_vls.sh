#!/usr/bin/env bash
# End-to-end runs of the real VLS through its script driver: the headless twin and a real window
# under Xvfb (with openbox and without a window manager), on the four display sets; the frames of
# both must be equal. Then the failure runs, each with its numbered message and a clean exit.
#   run_vls.sh BIN_DIR DEMO_ROOT SCRIPT_DIR OUT_DIR
set -u
BIN=$1 DEMO=$2 SCRIPTS=$3 OUT=$4
. "$(dirname "$0")/lib.sh"
headless_only_without_x

# ---- the main road on each display set
for set in E10:1024x768:16 L10:1024x768:8 E06:640x480:16 L06:640x480:8; do
  IFS=: read -r name size depth <<<"$set"
  export VLS_DEPTH=$depth VLS_DISPLAY=${size}x$depth
  fresh_user "$name-headless"
  d=$OUT/$name-headless
  s=$(make_script main.txt "$d")
  VLS_HEADLESS=1 timeout 300 "$BIN/VLS" --script "$s" >"$d/out.txt" 2>"$d/err.txt"
  rc=$?
  [ $rc -eq 0 ] || fail "$name headless run exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
  [ "$(grep '^screen' "$d/out.txt" | tr '\n' ' ')" = "screen Acc screen GraDi screen Synth screen Video screen CREDI screen Video screen GraDi screen Acc " ] ||
    fail "$name headless: screens $(grep '^screen' "$d/out.txt" | tr '\n' ' ')"
  find "$VLS_DATA_DIR" -iname LISTE.TXT | grep -q . || fail "$name: no learner list left"
  [ -z "$(ls "$VLS_STATE_DIR" 2>/dev/null | grep history)" ] || fail "$name: history files left behind"
  [ -f "$VLS_USER_REGISTRY" ] || fail "$name: no settings hive left"
  if [ $have_x = yes ]; then
    for wm in yes no; do
      fresh_user "$name-x-$wm"
      x=$OUT/$name-x-$wm
      s=$(make_script main.txt "$x")
      start_x "$size" "$wm"
      # Leak checks stay with the headless twin: the X and SDL drivers the window loads keep
      # allocations in libraries they unload, which the sanitizer cannot name.
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 timeout 300 "$BIN/VLS" --script "$s" >"$x/out.txt" 2>"$x/err.txt"
      rc=$?
      stop_x
      [ $rc -eq 0 ] || fail "$name window (wm $wm) exited $rc: $(tail -n 3 "$x/out.txt" "$x/err.txt")"
      for shot in "$d"/*.png; do
        b=$(basename "$shot")
        [ -f "$x/$b" ] || { fail "$name window (wm $wm): no $b"; continue; }
        diff=$(compare -metric AE "$shot" "$x/$b" null: 2>&1)
        [ "$diff" = 0 ] || fail "$name window (wm $wm): $b differs from the headless frame in $diff pixels"
      done
    done
  fi
done
unset VLS_DEPTH
export VLS_DISPLAY=1024x768x16

# ---- failure runs: each ends with its message and without a crash
# ---- the driver reads what it types: texts in UTF-8, whatever the course's code page
fresh_user utf8
d=$OUT/utf8
VLS_HEADLESS=1 timeout 120 "$BIN/VLS" --script "$(make_script utf8.txt "$d")" >"$d/out.txt" 2>"$d/err.txt"
rc=$?
[ $rc -eq 0 ] || fail "utf8 run exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"
iconv -f UTF-8 -t UTF-8 "$d/out.txt" >/dev/null 2>&1 || fail "utf8: the driver's output is not UTF-8"
grep -qxF 'field caret=4 mark=none Zoë' "$d/out.txt" || fail "utf8: the name field reads $(grep '^field' "$d/out.txt")"
grep -qxF 'until At the café' "$d/out.txt" || fail "utf8: the title was not found: $(grep '^error' "$d/out.txt")"
grep -qxF 'text [2051] At the café' "$d/out.txt" || fail "utf8: the title band reads $(grep '^text' "$d/out.txt")"

expect_message() {  # expect_message NAME NUMBER
  local log=$OUT/$1/messages.log
  grep -q "^$2	" "$log" 2>/dev/null || fail "$1: message $2 not shown ($(cat "$log" 2>/dev/null | tr '\n' ' '))"
}
quit_script=$SCRIPTS/quit.txt

fresh_user noprofile noprofile
VLS_HEADLESS=1 timeout 60 "$BIN/VLS" --script "$quit_script" >/dev/null 2>&1
rc=$?; [ $rc -ne 0 ] && [ $rc -lt 128 ] || fail "noprofile: exit $rc"
grep -q "not set up for this user" "$OUT/noprofile/messages.log" 2>/dev/null || fail "noprofile: message 10524 not shown"

# A root whose only course-like folder is not named as a course: no course at all.
mkdir -p "$OUT/empty-root/notacourse"
cp "$DEMO/CONFIGUR.CFG" "$OUT/empty-root/"
cp "$DEMO/ANG10001/cours.zq" "$OUT/empty-root/notacourse/"
fresh_user nocourse profile "$OUT/empty-root"
VLS_HEADLESS=1 timeout 60 "$BIN/VLS" --script "$quit_script" >/dev/null 2>&1
rc=$?; [ $rc -ne 0 ] && [ $rc -lt 128 ] || fail "nocourse: exit $rc"
expect_message nocourse 4701

mkdir -p "$OUT/damaged-root/ANG10001"
cp "$DEMO/CONFIGUR.CFG" "$OUT/damaged-root/"
head -c 300 "$DEMO/ANG10001/cours.zq" > "$OUT/damaged-root/ANG10001/cours.zq"
fresh_user damaged profile "$OUT/damaged-root"
VLS_HEADLESS=1 timeout 60 "$BIN/VLS" --script "$quit_script" >/dev/null 2>&1
rc=$?; [ $rc -lt 128 ] || fail "damaged: exit $rc"
expect_message damaged 4719

# The script driver reaches the main window's commands as a learner does: not past the name prompt
# in front of it (the home screen's command would have been carried out beneath the box).
fresh_user pastbox
printf 'idle\ncommand 3787\nquit\n' >"$OUT/pastbox/script.txt"
VLS_HEADLESS=1 timeout 60 "$BIN/VLS" --script "$OUT/pastbox/script.txt" >"$OUT/pastbox/out.txt" 2>&1
rc=$?; [ $rc -ne 0 ] && [ $rc -lt 128 ] || fail "pastbox: exit $rc"
grep -q "^error command 3787: a dialog is open" "$OUT/pastbox/out.txt" || fail "pastbox: $(grep -m1 command "$OUT/pastbox/out.txt")"

# A course without a recognition resource gets no engine and is not opened; one whose language has
# no acoustic model is refused with the model's message. The program goes on without a course.
mkdir -p "$OUT/noreco-root/ANG10001" "$OUT/nomodel-root/ANG10001"
cp "$DEMO/CONFIGUR.CFG" "$OUT/noreco-root/"
cp "$DEMO/CONFIGUR.CFG" "$OUT/nomodel-root/"
cp "$DEMO/ANG10001/cours.zq" "$OUT/noreco-root/ANG10001/"
cp "$DEMO/ANG10001/cours.zq" "$DEMO/ANG10001/ASR32.RES" "$OUT/nomodel-root/ANG10001/"
fresh_user noreco profile "$OUT/noreco-root"
VLS_HEADLESS=1 timeout 60 "$BIN/VLS" --script "$quit_script" >/dev/null 2>&1
rc=$?; [ $rc -lt 128 ] || fail "noreco: exit $rc"
expect_message noreco 4746
fresh_user nomodel profile "$OUT/nomodel-root"
VLS_ASR_MODEL=$OUT/nomodel-root VLS_HEADLESS=1 timeout 60 "$BIN/VLS" --script "$quit_script" >/dev/null 2>&1
rc=$?; [ $rc -lt 128 ] || fail "nomodel: exit $rc"
expect_message nomodel 4778

# A second start brings the first forward and ends at once; the other edition's lock ends it silently.
fresh_user second
VLS_HEADLESS=1 timeout 120 "$BIN/VLS" --script "$SCRIPTS/hold.txt" >"$OUT/second/first.txt" 2>&1 &
first=$!
for _ in $(seq 100); do grep -q "^screen" "$OUT/second/first.txt" 2>/dev/null && break; sleep 0.2; done
VLS_HEADLESS=1 timeout 30 "$BIN/VLS" --script "$quit_script" >"$OUT/second/second.txt" 2>&1
rc=$?; [ $rc -eq 0 ] || fail "second instance: exit $rc"
grep -q "^quit" "$OUT/second/second.txt" && fail "second instance ran its script"
wait $first
rc=$?; [ $rc -eq 0 ] || fail "first instance: exit $rc"

fresh_user edition
"$BIN/holdlock" Sabrovint 20 &
holder=$!
sleep 0.5
VLS_HEADLESS=1 timeout 30 "$BIN/VLS" --script "$quit_script" >"$OUT/edition/out.txt" 2>&1
rc=$?; [ $rc -eq 0 ] || fail "other edition: exit $rc"
grep -q "^quit" "$OUT/edition/out.txt" && fail "ran while the other edition's lock was held"
[ -s "$VLS_MESSAGE_LOG" ] && fail "other edition: a message was shown"
kill $holder 2>/dev/null; wait $holder 2>/dev/null

finish "script runs"
