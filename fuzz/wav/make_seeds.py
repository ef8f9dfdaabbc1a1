#!/usr/bin/env python3
"""Writes the seed wave images of fuzz_wav: 16-bit mono, and 8-bit stereo behind an odd-sized chunk."""
import math
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def wav(rate, channels, bits, frames, extra=b""):
    data = bytearray()
    for i in range(frames):
        v = int(8000 * math.sin(2 * math.pi * 220 * i / rate))
        for _ in range(channels):
            data += struct.pack("<h", v) if bits == 16 else bytes([(v >> 8) + 128])
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = (b"WAVE" + extra + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" +
            struct.pack("<I", len(data)) + bytes(data))
    return b"RIFF" + struct.pack("<I", len(body)) + body


os.makedirs(here, exist_ok=True)
with open(os.path.join(here, "mono16.wav"), "wb") as f:
    f.write(wav(22050, 1, 16, 3000))
with open(os.path.join(here, "stereo8.wav"), "wb") as f:
    f.write(wav(11025, 2, 8, 1500, b"LIST\x03\x00\x00\x00abc\x00"))
