# What the end-to-end scripts share (sourced): failures, a fresh user, script templates, an X
# display with or without openbox. The caller sets BIN, DEMO, SCRIPTS and OUT.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
rm -rf "$OUT"
mkdir -p "$OUT"
failures=0
# The runs start Python many times: the interpreter is looked up once and then started straight,
# as a version manager's shim in the way costs about a second a start.
PYTHON3=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null)
[ -x "$PYTHON3" ] && python3() { "$PYTHON3" "$@"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What a run cannot do for want of a tool is skipped, never passed. A run that needs the tool ends
# at once with SKIP_CODE, which ctest reports as skipped (SKIP_RETURN_CODE on every end-to-end
# test); one that only leaves a part out goes on, and `finish` ends it with SKIP_CODE too when
# nothing failed.
SKIP_CODE=77
skipped=0
skip_all() { echo "SKIP: $*"; exit $SKIP_CODE; }
skip_part() { echo "SKIP: $*"; skipped=$((skipped + 1)); }
need() { local p; for p in "$@"; do command -v "$p" >/dev/null || skip_all "$p missing"; done; }
finish() {  # finish WHAT: the run's status
  if [ $failures -gt 0 ]; then echo "$1: $failures failures"; exit 1; fi
  if [ $skipped -gt 0 ]; then echo "$1: passed, $skipped part(s) skipped"; exit $SKIP_CODE; fi
  echo "$1: all passed"
  exit 0
}

# A fresh user: settings, state, data and runtime folders of its own.
fresh_user() {
  local u=$OUT/$1
  rm -rf "$u"
  mkdir -p "$u"
  export VLS_USER_REGISTRY=$u/registry.reg VLS_STATE_DIR=$u/state VLS_DATA_DIR=$u/data \
    VLS_CONFIG_DIR=$u/config VLS_RUNTIME_DIR=$u/run VLS_MESSAGE_LOG=$u/messages.log VLS_MSGBOX_REPONSES=1
  unset VLS_HEADLESS
  [ "${2:-}" = "noprofile" ] || "$BIN/mkprofile" Ver35 "${3:-$DEMO}" >/dev/null
}

# Expands the script template for an output folder: @OUT@ is where shots go.
make_script() { sed "s|@OUT@|$2|g" "$SCRIPTS/$1" > "$2/script.txt"; echo "$2/script.txt"; }

XVFB_PID= WM_PID=
start_x() {  # start_x WxH WM(yes|no)
  # Xvfb picks a free display itself and names it once it takes connections: tests run side by
  # side, and two of them picking the same number left one talking to the other's server.
  local f
  f=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$f" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 300); do [ -s "$f" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n 1 "$f")
  rm -f "$f"
  # Then until it answers a client: a program started before that would find no screen and refuse
  # to start.
  for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  if [ "$2" = yes ]; then
    openbox >/dev/null 2>&1 &
    WM_PID=$!
    sleep 0.5
  fi
}
stop_x() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  WM_PID= XVFB_PID=
  unset DISPLAY
}

# Runs VLS on a script in the headless twin or in a window (Xvfb with openbox) of the display
# set's size, its output and errors in DIR; VLS's status.
run_mode() {  # run_mode headless|window SIZE SCRIPT DIR [SECONDS]
  local rc
  if [ "$1" = headless ]; then
    VLS_HEADLESS=1 timeout "${5:-300}" "$BIN/VLS" --script "$3" >"$4/out.txt" 2>"$4/err.txt"
    rc=$?
  else
    start_x "$2" yes
    timeout "${5:-300}" "$BIN/VLS" --script "$3" >"$4/out.txt" 2>"$4/err.txt"
    rc=$?
    stop_x
  fi
  return $rc
}

# The runs in a window need an X server, openbox and ImageMagick: need_x for a run made only of
# them, headless_only_without_x for one whose headless runs go on without them.
have_x=yes
command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v compare >/dev/null || have_x=no
need_x() { [ $have_x = yes ] || skip_all "Xvfb, openbox or ImageMagick missing"; }
headless_only_without_x() {
  [ $have_x = yes ] || skip_part "Xvfb, openbox or ImageMagick missing: only the headless runs"
}

# One value of the profile's settings (set_reg KEY NAME dword|string VALUE).
set_reg() {
  local cle="[HKEY_CURRENT_USER\\Software\\Dovrane\\Velisandro\\Ver35\\$1]" v
  if [ "$3" = dword ]; then v=$(printf 'dword:%08x' "$4"); else v="\"$4\""; fi
  python3 - "$VLS_USER_REGISTRY" "$cle" "\"$2\"=$v" <<'PY'
import sys
chemin, cle, ligne = sys.argv[1:]
lignes = open(chemin, encoding="latin-1").read().split("\n")
if cle not in lignes:
    lignes += ["", cle]
i = lignes.index(cle) + 1
nom = ligne.split("=")[0] + "="
j = i
while j < len(lignes) and not lignes[j].startswith("["):
    if lignes[j].startswith(nom):
        del lignes[j]
    else:
        j += 1
lignes.insert(i, ligne)
open(chemin, "w", encoding="latin-1").write("\n".join(lignes))
PY
}

# A stream of the learner's tracking file (the course.fup under DIR/data) whose path matches the
# awk regular expression, copied to OUTFILE; false when there is none.
tracking_stream() {  # tracking_stream DIR REGEX OUTFILE
  local f s
  f=$(find "$1/data" -name course.fup | head -1)
  [ -n "$f" ] || return 1
  s=$("$BIN/cfbtool" list "$f" | awk -v re="$2" '$1 == "stream" && $2 ~ re {print $2}' | head -1)
  [ -n "$s" ] || return 1
  "$BIN/cfbtool" cat "$f" "$s" >"$3"
}

# The script for a display set: places written for 1024 x 768 are scaled to 640 x 480, unless the
# line gives its own after "@640" (a place whose layout does not scale: text rows of the 06 fonts).
set_script() {  # set_script TEMPLATE DIR WIDTH
  awk -v w="$3" -v out="$2" '{
    gsub("@OUT@", out)
    at = 0
    for (i = 2; i <= NF; ++i) if ($i == "@640") at = i
    if (at && w == 640) {
      line = $1
      for (i = at + 1; i <= NF; ++i) line = line " " $i
      $0 = line
    } else if (at) {
      NF = at - 1
    } else if (w == 640 && ($1 == "click" || $1 == "rclick" || $1 == "dblclick" || $1 == "drag"))
      for (i = 2; i <= NF; ++i) $i = int($i * 5 / 8 + 0.5)
    print }' "$SCRIPTS/$1" > "$2/$1"
  echo "$2/$1"
}

# Pixels of a shot, at places of the 1024 x 768 sets: "R G B" a line, in the order given. The
# picture is decoded once for them all (a shot checked at many places took a start of ImageMagick
# for each).
pixels() {  # pixels FILE WIDTH X Y [X Y]...
  local f=$1 w=$2
  shift 2
  convert "$f" -depth 8 ppm:- | python3 -c '
import sys
head = sys.stdin.buffer.read().split(b"\n", 3)
width = int(head[1].split()[0])
data = head[3]
scale = sys.argv[1] == "640"
places = list(map(int, sys.argv[2:]))
for i in range(0, len(places) - 1, 2):
    x, y = places[i], places[i + 1]
    if scale:
        x, y = x * 5 // 8, y * 5 // 8
    o = 3 * (y * width + x)
    print(data[o], data[o + 1], data[o + 2])' "$w" "$@"
}
pixel() {  # pixel FILE X Y WIDTH: one of them
  pixels "$1" "$4" "$2" "$3"
}
# True when the pixel is within 24 of the colour in each channel (16-bit and palette sets).
near() {  # near "R G B" RRGGBB
  local r g b
  read -r r g b <<<"$1"
  local R=$((16#${2:0:2})) G=$((16#${2:2:2})) B=$((16#${2:4:2}))
  [ $((r > R ? r - R : R - r)) -le 24 ] && [ $((g > G ? g - G : G - g)) -le 24 ] && [ $((b > B ? b - B : B - b)) -le 24 ]
}
expect_colour() {  # expect_colour WHAT FILE X Y WIDTH RRGGBB
  local p
  p=$(pixel "$2" "$3" "$4" "$5")
  near "$p" "$6" || fail "$1: ($3, $4) of $(basename "$2") is ($p), not #$6"
}

# A learner's take of TEXT in an espeak-ng voice, as a microphone gives it to the engine: 16 kHz
# mono 16-bit without dither.
spoken_take() {  # spoken_take VOICE WPM OUT.wav TEXT
  espeak-ng -v "$1" -s "$2" -w "$3.espeak.wav" "$4" &&
    sox -D "$3.espeak.wav" -r 16000 -c 1 -b 16 "$3" && rm "$3.espeak.wav"
}

# SDL's disk driver opens its file anew each time a sound opens the device: it writes into a pipe
# whose reader keeps every sound whole, in order, in DIR/audio.raw, however late the shell runs.
start_audio() {  # start_audio DIR
  rm -f "$1/audio.fifo" "$1/audio.raw" "$1/audio.stop"
  mkfifo "$1/audio.fifo"
  : >"$1/audio.raw"
  (while [ ! -e "$1/audio.stop" ]; do cat "$1/audio.fifo" >>"$1/audio.raw"; done) &
  AUDIO_READER=$!
  disown "$AUDIO_READER"  # the display's stop waits for its own processes only
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$1/audio.fifo
}
stop_audio() {  # stop_audio DIR
  export SDL_AUDIODRIVER=dummy
  unset SDL_DISKAUDIOFILE
  # A reader waiting on the pipe for the next sound is let go by an empty write of our own.
  : >"$1/audio.stop"
  for _ in $(seq 50); do
    kill -0 "$AUDIO_READER" 2>/dev/null || break
    timeout 1 sh -c ": >'$1/audio.fifo'" 2>/dev/null
    sleep 0.1
  done
  rm -f "$1/audio.fifo" "$1/audio.stop"
}

# The lines of text (bands of dark rows) in a rectangle of a shot, at places of the 1024 x 768 sets.
ink_lines() {  # ink_lines FILE LEFT TOP RIGHT BOTTOM WIDTH
  local l=$2 t=$3 r=$4 b=$5
  [ "$6" = 640 ] && l=$((l * 5 / 8)) t=$((t * 5 / 8)) r=$((r * 5 / 8)) b=$((b * 5 / 8))
  convert "$1" -crop "$((r - l))x$((b - t))+$l+$t" -colorspace Gray -depth 8 pgm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
head = data.split(b"\n", 3)
w, h = map(int, head[1].split())
pixels = head[3]
lines, inside = 0, False
for y in range(h):
    dark = min(pixels[y * w:(y + 1) * w]) < 90
    if dark and not inside:
        lines += 1
    inside = dark
print(lines)'
}
