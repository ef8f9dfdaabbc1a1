#!/bin/sh
# asr_stress.sh BIN_DIR CALLS AT_ONCE: runs asrcheck CALLS times on one take, AT_ONCE processes at a
# time. Every call must end normally, within its time, and hear the same reply.
set -u
bin=$1 calls=$2 at_once=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
espeak-ng -v en-us -w "$dir/raw.wav" "Can we see a film at the cinema?" &&
  sox -D "$dir/raw.wav" -r 16000 -c 1 -b 16 "$dir/take.wav" || exit 1
replies="I would like to visit the museum|Let's go to the beach|Nowhere I am too tired|Can we see a film at the cinema|The park please"
seq "$calls" | xargs -P "$at_once" -I{} sh -c \
  'timeout 300 "$1" --replies "$2" "$3" --no-compare >"$4/{}.out" 2>&1; echo $? >"$4/{}.rc"' \
  _ "$bin/asrcheck" "$replies" "$dir/take.wav" "$dir"
bad=0
for i in $(seq "$calls"); do
  rc=$(cat "$dir/$i.rc" 2>/dev/null || echo none)
  if [ "$rc" != 0 ] || ! grep -qx "reply 4" "$dir/$i.out"; then
    bad=$((bad + 1))
    echo "call $i: exit $rc"
    head -5 "$dir/$i.out"
  fi
done
echo "asr_stress: $calls calls, $at_once at once, $bad failed"
[ "$bad" -eq 0 ]
