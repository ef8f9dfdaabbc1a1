#!/usr/bin/env bash
# A class network's course, in a real window under Xvfb with openbox. With PRO/LocalCopyEnable 1
# and the course root on a network share (the mount table names its folder an NFS mount), start-up
# copies the course into PRO/LocalPath under the waiting dialog and opens it from there. On a full
# local disk (a small tmpfs in a mount namespace of the run's own) the copy's message shows and
# nothing half-copied is opened: once with too little room to start, once with the disk filling
# up in the middle of the course's files. A station whose local folder kept its configuration but
# lost its course copies the course again.
#   run_localcopy.sh BIN_DIR DEMO_ROOT OUT_DIR
set -u
BIN=$1 DEMO=$2 OUT=$3
export ASAN_OPTIONS=detect_leaks=0
. "$(dirname "$0")/lib.sh"
need_x

texte() { "$BIN/lanquery" "$BIN/ANG45.LAN" "$1" | sed 's/ *@s.*//'; }
T11198=$(texte 11198) T4803=$(texte 4803)

# The share: the demo's configuration and one course, its folder listed as an NFS mount.
SHARE=$OUT/share
mkdir -p "$SHARE"
cp "$DEMO/CONFIGUR.CFG" "$SHARE/"
cp -r "$DEMO/ANG10001" "$SHARE/"
export VLS_MOUNT_TABLE=$OUT/mountinfo
{ cat /proc/self/mountinfo; echo "900 1 0:90 / $SHARE rw,relatime - nfs4 ecole:/cours rw"; } >"$VLS_MOUNT_TABLE"

# copie NAME SCRIPT [PREFIX...]: a fresh user on the share with the local copy on, VLS run on the
# script (through PREFIX, a mount namespace), its output in $OUT/NAME; the local folder is
# $OUT/NAME/local/copie, not there yet (as at a station's first start: the copy makes it).
copie() {
  local n=$1 d=$OUT/$1
  shift
  fresh_user "$n" "" "$SHARE"
  set_reg PRO LocalCopyEnable dword 1
  set_reg PRO LocalPath string "$d/local/copie"
  mkdir -p "$d/local"
  printf '%b' "$1" >"$d/script.txt"
  shift
  start_x 1024x768 yes
  D=$d BIN=$BIN timeout 240 "$@" sh -c "$LANCER" >"$d/out.txt" 2>"$d/err.txt"
  echo $? >"$d/rc"
  stop_x
}

# ------------------------------------------------------------------ the copy
# Under strace when there is one, so that the run shows which course file the program opened.
if command -v strace >/dev/null && strace -f -qq -e trace=none true 2>/dev/null; then
  LANCER='exec strace -f -qq -e trace=openat -o "$D/opens.txt" "$BIN/VLS" --script "$D/script.txt"'
else
  echo "NOTE: no strace: which course file was opened is not checked"
  LANCER='exec "$BIN/VLS" --script "$D/script.txt"'
fi
# The first idle is inside the waiting dialog; once it has closed, the learner's name is asked.
copie copie "shot $OUT/copie/attente.png\ntext\nclosed\nidle\ntype Ada\nkey Return\nidle\nscreen\nshot $OUT/copie/accueil.png\nquit\n"
L=$OUT/copie/local/copie
[ "$(cat "$OUT/copie/rc")" = 0 ] || fail "copie: VLS ended with $(cat "$OUT/copie/rc") ($(tail -n 3 "$OUT/copie/err.txt"))"
# The waiting dialog was in front at the first idle: shown, and then closed.
sed -n 3p "$OUT/copie/out.txt" | grep -qx closed || fail "copie: no waiting dialog ($(head -3 "$OUT/copie/out.txt"))"
grep -q "^screen Acc" "$OUT/copie/out.txt" || fail "copie: no home screen ($(tail -2 "$OUT/copie/out.txt"))"
diff -r "$SHARE/ANG10001" "$L/ANG10001" >"$OUT/copie/diff.txt" 2>&1 || {
  # Only the pictures of the other display sets stay on the share.
  grep -v '^Only in '"$SHARE"'/ANG10001' "$OUT/copie/diff.txt" | grep -q . && fail "copie: the local course differs ($(head -3 "$OUT/copie/diff.txt"))"
}
[ -f "$L/ANG10001/cours.zq" ] || fail "copie: no course in the local folder ($(ls "$L"))"
ls -a "$L" | grep -q '^\.vlscopie-' && fail "copie: a step folder was left ($(ls -a "$L"))"
grep -qi '"LocalLesson"="ANG10001"' "$VLS_USER_REGISTRY" || fail "copie: PRO/LocalLesson not set"
if [ -f "$OUT/copie/opens.txt" ]; then
  # The share's file is read for the list and by the copy; the one opened last is the local one.
  grep -E 'cours\.zq", O_RDONLY.*= [0-9]+$' "$OUT/copie/opens.txt" | tail -1 | grep -qE "\"$L/+ANG10001/+cours\.zq\"" ||
    fail "copie: the course was not opened from the local folder ($(grep 'cours\.zq' "$OUT/copie/opens.txt" | tail -1))"
fi
grep -E '^(4719|4803|11198)	' "$OUT/copie/messages.log" && fail "copie: a message of a failed copy"

# ------------------------------------------------------------------ a local folder without its course
# The station's local folder holds the configuration of an earlier copy but no course (the course
# was removed): start-up copies the course again and opens it, instead of ending.
copie_vide() {
  local d=$OUT/vide
  fresh_user vide "" "$SHARE"
  mkdir -p "$d/local/copie"
  cp "$SHARE/CONFIGUR.CFG" "$d/local/copie/Configur.cfg"
  set_reg PRO LocalCopyEnable dword 1
  set_reg PRO LocalPath string "$d/local/copie"
  set_reg PRO LocalLesson string ANG10001
  printf 'closed\nidle\ntype Ada\nkey Return\nidle\nscreen\nquit\n' >"$d/script.txt"
  start_x 1024x768 yes
  timeout 240 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt"
  echo $? >"$d/rc"
  stop_x
}
copie_vide
[ "$(cat "$OUT/vide/rc")" = 0 ] || fail "vide: VLS ended with $(cat "$OUT/vide/rc") ($(cut -f1,4 "$OUT/vide/messages.log" 2>/dev/null | tr '\n' '|'))"
grep -q "^screen Acc" "$OUT/vide/out.txt" || fail "vide: no home screen ($(tail -2 "$OUT/vide/out.txt"))"
[ -f "$OUT/vide/local/copie/ANG10001/cours.zq" ] || fail "vide: the course was not copied again ($(ls "$OUT/vide/local/copie"))"
grep -q '^10524	' "$OUT/vide/messages.log" 2>/dev/null && fail "vide: told the program is not set up"

# ------------------------------------------------------------------ full disks
if [ "$(id -u)" = 0 ]; then NS=(unshare -m); else NS=(unshare -rm); fi
if ! "${NS[@]}" true 2>/dev/null; then
  skip_part "no mount namespace: the full disks are not tried"
else
  # The local folder is on a tmpfs of SIZE; after VLS, what it holds is listed, as it goes with
  # the namespace.
  plein() {  # plein NAME SIZE
    LANCER='mount -t tmpfs -o size='"$2"' vls "$D/local" || exit 99
      "$BIN/VLS" --script "$D/script.txt"; rc=$?
      (cd "$D/local" && find . | sort) >"$D/local.txt"; exit $rc'
    copie "$1" "screen\nquit\n" "${NS[@]}"
    grep -q "^screen" "$OUT/$1/out.txt" || fail "$1: start-up did not end on a screen ($(tail -2 "$OUT/$1/err.txt"))"
    # Nothing of the course in the local folder, nor a step folder.
    grep -v '^\.$\|^\./copie$\|^\./copie/Configur\.cfg$' "$OUT/$1/local.txt" | grep -q . &&
      fail "$1: the local folder holds $(tr '\n' ' ' <"$OUT/$1/local.txt")"
    grep -q "^4719	" "$OUT/$1/messages.log" || fail "$1: the course was opened ($(cat "$OUT/$1/messages.log"))"
  }
  # Too little room: told before anything of the course is copied.
  plein sansplace 8m
  grep -qF "$T11198" "$OUT/sansplace/messages.log" || fail "sansplace: no message 11198 ($(cat "$OUT/sansplace/messages.log"))"
  # Room at the start, and the disk full in the middle: the last file of the course is bigger than
  # what is left.
  truncate -s 120M "$SHARE/ANG10001/zzplein.dat"
  plein plein 100m
  grep -qF "$T4803" "$OUT/plein/messages.log" || fail "plein: no message 4803 ($(cat "$OUT/plein/messages.log"))"
  rm -f "$SHARE/ANG10001/zzplein.dat"
fi

finish "run_localcopy"
