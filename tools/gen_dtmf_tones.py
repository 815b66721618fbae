#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the dial pad's key tones: Resources/Sounds/dtmf-<n>.wav for n = 0..11, 150 ms of the
standard DTMF frequency pair of each key ("10" is "#", "11" is "*"), 8 kHz 16-bit mono, with
5 ms fades so the key clicks are soft. Usage: tools/gen_dtmf_tones.py [output folder]"""

import math
import os
import struct
import sys
import wave

RATE = 8000
SECONDS = 0.150
FADE = 0.005
LEVEL = 0.35  # each of the two sines; the sum stays below full scale

ROWS = (697, 770, 852, 941)
COLUMNS = (1209, 1336, 1477)
# key -> (row, column) on the telephone keypad
PAIRS = {
    "1": (0, 0), "2": (0, 1), "3": (0, 2),
    "4": (1, 0), "5": (1, 1), "6": (1, 2),
    "7": (2, 0), "8": (2, 1), "9": (2, 2),
    "11": (3, 0), "0": (3, 1), "10": (3, 2),
}


def samples(low, high):
    count = int(RATE * SECONDS)
    fade = int(RATE * FADE)
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        value = LEVEL * (math.sin(2 * math.pi * low * t) + math.sin(2 * math.pi * high * t))
        yield int(round(value * envelope * 32767))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Resources", "Sounds")
    os.makedirs(out, exist_ok=True)
    for key, (row, column) in PAIRS.items():
        data = b"".join(struct.pack("<h", s) for s in samples(ROWS[row], COLUMNS[column]))
        with wave.open(os.path.join(out, "dtmf-%s.wav" % key), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
