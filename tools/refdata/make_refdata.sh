#!/usr/bin/env bash
# Makes the outside reference data of the voice-analysis and playback-speed tests:
#   - speech from espeak-ng, a male and a female voice (22050 Hz mono, 16-bit),
#   - Praat's pitch track of each,
#   - the RMS envelope of each slowed down by SoundTouch's soundstretch at speed steps 0 and 4.
# Needs espeak-ng, praat, soundstretch and python3; CI does not run it, the tests read its output
# committed under tests/speech/signal/ref/.
#   tools/refdata/make_refdata.sh [OUTDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../tests/speech/signal/ref}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

text="Where is the station, please?"
speak() {  # voice name
  espeak-ng -v "$1" -s 150 -w "$tmp/raw.wav" "$text"
  # espeak writes a header with unknown sizes when piping; sox rewrites it plainly.
  sox "$tmp/raw.wav" -b 16 -c 1 -r 22050 "$2"
}
speak en-us "$out/male.wav"
speak en-us+f3 "$out/female.wav"

praat --run "$here/pitch.praat" "$out/male.wav" "$out/male.pitch" 60 300
praat --run "$here/pitch.praat" "$out/female.wav" "$out/female.pitch" 100 500

for voice in male female; do
  for step in 0 4; do
    # Speed step s plays at (15 + s) / 22 of normal speed: a tempo change of that factor less 100 %.
    tempo=$(python3 -c "print('%.4f' % (((15 + $step) / 22.0 - 1) * 100))")
    soundstretch "$out/$voice.wav" "$tmp/st.wav" -tempo="$tempo" -speech >/dev/null 2>&1
    python3 "$here/envelope.py" "$tmp/st.wav" > "$out/${voice}_step${step}.soundstretch.env"
  done
done
ls -l "$out"
