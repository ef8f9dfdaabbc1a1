#!/usr/bin/env python3
"""envelope.py IN.wav: prints the RMS envelope of a 16-bit mono wave file, one value per 10 ms."""
import math
import struct
import sys
import wave

with wave.open(sys.argv[1], "rb") as w:
    if w.getnchannels() != 1 or w.getsampwidth() != 2:
        sys.exit("envelope.py: 16-bit mono input expected")
    rate = w.getframerate()
    data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
hop = rate // 100
print("# RMS per %d samples (10 ms at %d Hz)" % (hop, rate))
for i in range(0, len(samples) - hop + 1, hop):
    chunk = samples[i:i + hop]
    print(int(round(math.sqrt(sum(s * s for s in chunk) / hop))))
