#!/usr/bin/env python3
"""shrink_sound.py IN.wav OUT.wav: 16-bit PCM at 44100 Hz resampled to 22050 Hz (each pair of
samples averaged, which also filters out what the lower rate cannot hold). Other WAVs are copied."""
import shutil
import sys
import wave
from array import array

source, target = sys.argv[1], sys.argv[2]
with wave.open(source, "rb") as w:
    channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
    data = w.readframes(frames)
if width != 2 or rate != 44100 or sys.byteorder != "little":
    shutil.copyfile(source, target)
    sys.exit(0)
samples = array("h", data)
out = array("h")
step = 2 * channels
for i in range(0, len(samples) - step + 1, step):
    for c in range(channels):
        out.append((samples[i + c] + samples[i + channels + c]) // 2)
with wave.open(target, "wb") as w:
    w.setnchannels(channels)
    w.setsampwidth(2)
    w.setframerate(rate // 2)
    w.writeframes(out.tobytes())
