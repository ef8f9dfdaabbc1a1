#!/bin/bash
# A take, the next sentence, a take and its playback in the trainer (takes.txt) on E10, in a
# window under Xvfb with openbox (headless without an X server), the sound on SDL's disk driver:
# the output of the playback holds the second take's recording whole, sample for sample.
#   run_takes.sh BIN DEMO OUT
set -u
BIN=$1 DEMO=$2 OUT=$3 HERE=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
. "$HERE/../lib.sh"
need espeak-ng sox python3
rm -rf "$OUT"
mkdir -p "$OUT/takes" "$OUT/kept"
T=$OUT/takes d=$OUT
take() {  # take NAME TEXT: the model's voice at the engine's 16 kHz
  espeak-ng -v en+f3 -s 145 -w "$T/$1-22k.wav" "$2" && sox "$T/$1-22k.wav" -D -r 16000 -c 1 -b 16 "$T/$1.wav" &&
    rm -f "$T/$1-22k.wav"
}
take one "A coffee, please."
take two "With a little milk."

export VLS_USER_REGISTRY=$d/registry.reg VLS_STATE_DIR=$d/state VLS_DATA_DIR=$d/data \
  VLS_CONFIG_DIR=$d/config VLS_RUNTIME_DIR=$d/run VLS_MESSAGE_LOG=$d/messages.log VLS_MSGBOX_REPONSES=1
export VLS_DEPTH=16 VLS_DISPLAY=1024x768x16
"$BIN/mkprofile" Ver35 "$DEMO" >/dev/null
# Speech at its normal speed and the volume as recorded, so that the output is the take's samples.
sed -i 's/^"CoursePath"=.*/&\n"VoiceSpeed"=dword:00000007\n"Volume"=dword:0000000a/' "$VLS_USER_REGISTRY"
sed "s|@OUT@|$d|g; s|@TAKES@|$T|g;" "$HERE/takes.txt" > "$d/script.txt"
start_audio "$d"

if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  start_x 1024x768 yes
else
  export VLS_HEADLESS=1
fi
timeout 300 "$BIN/VLS" --script "$d/script.txt" >"$d/out.txt" 2>"$d/err.txt" &
vls=$!
# The takes' files go with their trainer: each is copied once it is whole.
while kill -0 $vls 2>/dev/null; do
  for f in $(find "$VLS_DATA_DIR" -name 'KVT*.wav' 2>/dev/null); do
    [ -e "$d/kept/$(basename "$f")" ] || cp "$f" "$d/kept/" 2>/dev/null
  done
  sleep 0.1
done
wait $vls
rc=$?
stop_audio "$d"
stop_x
[ $rc -eq 0 ] || { echo "FAIL: VLS exited $rc: $(tail -n 3 "$d/out.txt" "$d/err.txt")"; exit 1; }
[ "$(grep -c '^screen Pron' "$d/out.txt")" = 1 ] || { echo "FAIL: the trainer did not open: $(grep '^screen' "$d/out.txt")"; exit 1; }
# The two takes, in number order; the second is the one played back.
mapfile -t prises < <(ls "$d/kept" | sort -t- -k2 -n)
[ "${#prises[@]}" = 2 ] || { echo "FAIL: ${#prises[@]} takes were kept, not 2: ${prises[*]}"; exit 1; }
python3 - "$d/audio.raw" "$d/kept/${prises[1]}" <<'PY'
import sys, wave
sound, take = sys.argv[1], sys.argv[2]
w = wave.open(take)
if (w.getnchannels(), w.getsampwidth()) != (1, 2):
    sys.exit("FAIL: the take is not 16-bit mono")
data = w.readframes(w.getnframes())
out = open(sound, "rb").read()
# All of the take but a tenth at each end (half a second at least): a playback cut to a range misses it.
n = len(data) // 2
part = data[2 * (n // 10):2 * (n - n // 10)]
if len(part) < 2 * w.getframerate() // 2:
    sys.exit("FAIL: the take is too short (%d samples)" % n)
at = out.find(part)
while at >= 0 and at % 2:
    at = out.find(part, at + 1)
if at < 0:
    sys.exit("FAIL: the output's sounds (%d bytes) do not hold the take's %d samples" % (len(out), n))
print("the playback holds the whole take (%d samples)" % n)
PY
