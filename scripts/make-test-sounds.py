#!/usr/bin/python3
"""Writes the Ogg Vorbis files the audio tests and benchmarks decode:

- tests/platform/fixtures/tone.ogg: a quarter second of a 440 Hz sine at 0.8 of full scale,
  mono, 44100 samples a second (the decoder tests measure its pitch);
- bench/audio/chord-10s.ogg: ten seconds of stereo at 44100, 440 Hz on the left and 660 Hz on
  the right, each at 0.4 of full scale (the decoding benchmark's music-sized clip).

The samples are made here as WAV files and encoded by oggenc (Debian's vorbis-tools) at a
fixed quality with a fixed stream serial, so the same encoder gives the same files.

Run from the repository root: /usr/bin/python3 scripts/make-test-sounds.py
"""
import math
import os
import struct
import subprocess
import tempfile
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RATE = 44100


def sine(hz, i, amplitude):
    return round(amplitude * 32767 * math.sin(2 * math.pi * hz * i / RATE))


def encode(out, channels, frames, quality):
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "source.wav")
        with wave.open(source, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)
        subprocess.run(["oggenc", "--quiet", "--quality", str(quality), "--serial", "440", "--discard-comments",
                        "-o", os.path.join(ROOT, out), source], check=True)


def main():
    tone = b"".join(struct.pack("<h", sine(440, i, 0.8)) for i in range(RATE // 4))
    encode("tests/platform/fixtures/tone.ogg", 1, tone, 2)
    chord = b"".join(struct.pack("<hh", sine(440, i, 0.4), sine(660, i, 0.4)) for i in range(RATE * 10))
    encode("bench/audio/chord-10s.ogg", 2, chord, 4)


if __name__ == "__main__":
    main()
