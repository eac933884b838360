#!/usr/bin/python3
"""Writes the game's sounds and the two clip manifests.

    /usr/bin/python3 scripts/make-sounds.py [output folder]    the game's audio (assets/audio)
    /usr/bin/python3 scripts/make-sounds.py --fixtures          the audio tests' two Ogg files

The game's audio: synthesised effects as 16-bit mono WAV at 22050 samples a second under
"sfx/", music loops as Ogg Vorbis under "music/", and the manifests "mission.json" (the
effects, loaded at start) and "music.json" (the tracks, loaded by the scenes that play them).
Each clip name maps to a list of variants; the audio system picks one at random per start.

Besides its own tables the script reads the clip names the hand-written content asks for:
every value of a key whose name holds "Clip" or "Sound" in assets/definitions and assets/ai
(for example "firingSoundClipName", "lockSoundClipName") becomes an effect, and every clip of
a level's "music" in assets/maps/*/info.json a track. After that content changes, run the
script again.

The fixtures: tests/platform/fixtures/tone.ogg (a quarter second of a 440 Hz sine at 0.8 of
full scale, mono, 44100 a second; the decoder tests measure its pitch) and
bench/audio/chord-10s.ogg (ten seconds of stereo at 44100, 440 Hz on the left and 660 Hz on
the right at 0.4 each; the decoding benchmark's music-sized clip).

Without oggenc the script writes the effects and "mission.json", says that the music was
not written and exits with status 3.

Noise comes from random.Random with a fixed seed per clip, and oggenc (Debian's vorbis-tools)
encodes at a fixed quality with a fixed stream serial and no comments, so the same encoder
gives the same files.
"""
import glob
import json
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RATE = 22050
SERIAL = "440"


def pcm(samples):
    return b"".join(struct.pack("<h", max(-32767, min(32767, round(s * 32767)))) for s in samples)


def write_wav(path, frames, channels=1, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def encode_ogg(path, frames, channels, rate, quality):
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "source.wav")
        write_wav(source, frames, channels, rate)
        subprocess.run(["oggenc", "--quiet", "--quality", str(quality), "--serial", SERIAL, "--discard-comments",
                        "-o", path, source], check=True)


# --- Effects ----------------------------------------------------------------------------------

def seconds(duration):
    return range(int(duration * RATE))


def envelope(i, n, attack=0.005, power=2.0):
    """Rises over `attack` seconds, then falls to 0 at sample n."""
    a = max(1, int(attack * RATE))
    return i / a if i < a else (1 - (i - a) / max(1, n - a)) ** power


def noise(rng, n, smooth):
    """White noise through a one-pole low-pass (smooth 0: none, near 1: dull)."""
    out, y = [], 0.0
    for _ in range(n):
        y = smooth * y + (1 - smooth) * rng.uniform(-1, 1)
        out.append(y)
    peak = max(abs(v) for v in out) or 1
    return [v / peak for v in out]


def thump(rng, duration, pitch, smooth, gain=0.8):
    n = int(duration * RATE)
    hiss = noise(rng, n, smooth)
    return [gain * envelope(i, n) * (0.6 * hiss[i] + 0.4 * math.sin(2 * math.pi * pitch * i / RATE * (1 - 0.5 * i / n)))
            for i in range(n)]


def tones(parts, duration, gain=0.5, power=1.0):
    """Sines (frequency, start s, length s) with their own envelopes, summed."""
    n = int(duration * RATE)
    out = [0.0] * n
    for hz, start, length in parts:
        s, m = int(start * RATE), int(length * RATE)
        for i in range(min(m, n - s)):
            out[s + i] += gain * envelope(i, m, 0.003, power) * math.sin(2 * math.pi * hz * i / RATE)
    return out


def sweep(low, high, duration, period, gain=0.5, square=False):
    """A tone gliding between low and high and back once per period (sirens)."""
    n, phase, out = int(duration * RATE), 0.0, []
    for i in range(n):
        t = (i / RATE) % period / period
        hz = low + (high - low) * (1 - abs(2 * t - 1))
        phase += 2 * math.pi * hz / RATE
        v = math.sin(phase)
        out.append(gain * (math.copysign(1, v) * 0.6 if square else v))
    return out


def creak(rng, duration):
    n = int(duration * RATE)
    phase, out = 0.0, []
    for i in range(n):
        hz = 180 + 120 * i / n + 25 * math.sin(2 * math.pi * 9 * i / RATE)
        phase += 2 * math.pi * hz / RATE
        out.append(0.35 * envelope(i, n, 0.05, 1) * (math.sin(phase) + 0.4 * math.sin(3 * phase)) +
                   0.05 * rng.uniform(-1, 1))
    return out


def mix(*layers):
    n = max(len(layer) for layer in layers)
    return [sum(layer[i] for layer in layers if i < len(layer)) for i in range(n)]


def gunshot(rng, body, duration):
    return mix(thump(rng, duration, body, 0.2, 0.9), thump(rng, duration * 0.5, body * 0.5, 0.8, 0.4))


def glass(rng):
    return mix(thump(rng, 0.15, 2000, 0.05, 0.5), tones([(2637, 0.0, 0.5), (3520, 0.03, 0.4), (4186, 0.08, 0.3)], 0.6, 0.2))


# Effects: name -> (category for the AI's hearing, maxDistance, volume, loops, [variant makers]).
# A maker takes the variant's random generator.
EFFECTS = {
    "walk": ("footstep", 6, 0.4, 0, [lambda r: thump(r, 0.08, 90, 0.9, 0.6) for _ in range(3)]),
    "run": ("footstep", 10, 0.6, 0, [lambda r: thump(r, 0.07, 110, 0.85, 0.8) for _ in range(3)]),
    "sneak": ("footstep", 3, 0.2, 0, [lambda r: thump(r, 0.06, 80, 0.95, 0.4)]),
    "doorOpen": ("door", 10, 0.7, 0, [lambda r: creak(r, 0.5)]),
    "doorClose": ("door", 10, 0.8, 0, [lambda r: mix(creak(r, 0.25), thump(r, 0.2, 70, 0.9))]),
    "doorLock": ("door", 8, 0.7, 0, [lambda r: tones([(1800, 0, 0.04), (1200, 0.08, 0.06)], 0.2, 0.6, 3)]),
    "doorUnlock": ("door", 8, 0.7, 0, [lambda r: tones([(1200, 0, 0.04), (1800, 0.08, 0.06)], 0.2, 0.6, 3)]),
    "doorLocked": ("door", 8, 0.6, 0, [lambda r: mix(thump(r, 0.1, 120, 0.7), thump(r, 0.1, 120, 0.7)[::-1])]),
    "pickLock": ("door", 5, 0.5, 0, [lambda r: tones([(2400, t / 10, 0.02) for t in range(4)], 0.5, 0.5, 3)]),
    "doorBreak": ("door", 14, 1.0, 0, [lambda r: thump(r, 0.6, 60, 0.6, 1.0)]),
    "pistolShot": ("gunshot", 25, 1.0, 0, [lambda r: gunshot(r, 160, 0.3) for _ in range(2)]),
    "shotgunShot": ("gunshot", 30, 1.0, 0, [lambda r: gunshot(r, 90, 0.5)]),
    "rifleShot": ("gunshot", 35, 1.0, 0, [lambda r: gunshot(r, 220, 0.35)]),
    "smgShot": ("gunshot", 25, 0.9, 0, [lambda r: gunshot(r, 200, 0.15) for _ in range(2)]),
    "taserShot": ("gunshot", 8, 0.7, 0, [lambda r: mix(sweep(1800, 2600, 0.3, 0.05, 0.3, True), thump(r, 0.3, 4000, 0, 0.2))]),
    "emptyClick": ("weapon", 4, 0.5, 0, [lambda r: tones([(3000, 0, 0.02)], 0.05, 0.7, 3)]),
    "reload": ("weapon", 5, 0.6, 0, [lambda r: tones([(1500, 0, 0.03), (900, 0.2, 0.05)], 0.3, 0.6, 3)]),
    "punch": ("melee", 6, 0.8, 0, [lambda r: thump(r, 0.12, 70, 0.7) for _ in range(2)]),
    "hit": ("melee", 6, 0.8, 0, [lambda r: thump(r, 0.15, 90, 0.6)]),
    "swing": ("melee", 5, 0.5, 0, [lambda r: [v * math.sin(math.pi * i / 4410) for i, v in enumerate(noise(r, 4410, 0.5))]]),
    "meleeHit": ("melee", 8, 0.9, 0, [lambda r: thump(r, 0.2, 60, 0.5, 1.0)]),
    "hurt": ("voice", 10, 0.7, 0, [lambda r: sweep(420, 260, 0.3, 0.6, 0.4, True)]),
    "scream": ("voice", 20, 0.9, 0, [lambda r: sweep(700, 1100, 0.8, 0.2, 0.4, True)]),
    "bodyFall": ("body", 8, 0.8, 0, [lambda r: thump(r, 0.35, 50, 0.9, 0.9)]),
    "alarm": ("alarm", 40, 1.0, -1, [lambda r: sweep(660, 880, 1.0, 0.5, 0.4, True)]),
    "policeSiren": ("alarm", 60, 1.0, -1, [lambda r: sweep(600, 1200, 2.0, 1.0, 0.45)]),
    "glassBreak": ("glass", 20, 1.0, 0, [glass]),
    "drill": ("tool", 12, 0.7, -1, [lambda r: sweep(300, 320, 1.0, 0.1, 0.3, True)]),
    "pickUp": ("loot", 4, 0.5, 0, [lambda r: tones([(880, 0, 0.1), (1320, 0.07, 0.15)], 0.25)]),
    "cash": ("loot", 4, 0.6, 0, [lambda r: tones([(1568, 0, 0.15), (2093, 0.08, 0.3)], 0.4)]),
    "carDoor": ("vehicle", 12, 0.8, 0, [lambda r: thump(r, 0.25, 80, 0.8)]),
    "carEngine": ("vehicle", 25, 0.8, -1, [lambda r: sweep(55, 65, 1.0, 0.25, 0.5, True)]),
    "explosion": ("explosion", 50, 1.0, 0, [lambda r: thump(r, 1.4, 40, 0.93, 1.0)]),
    "click": ("ui", 100, 0.5, 0, [lambda r: tones([(1000, 0, 0.03)], 0.04, 0.6, 3)]),
}


def blip(name):
    """An effect for a name the tables don't know: two tones picked from the name's checksum."""
    c = zlib.crc32(name.encode("utf-8"))
    return ("effect", 10, 0.7, 0, [lambda r: tones([(300 + c % 900, 0, 0.12), (300 + (c >> 10) % 900, 0.1, 0.15)], 0.3)])


# --- Music --------------------------------------------------------------------------------------
# name -> (root note as MIDI, beats a minute, minor, loops, length in bars of four beats)
MUSIC = {
    "musicOpening": (45, 96, True, -1, 4),
    "musicMap": (48, 88, False, -1, 4),
    "musicSneak": (40, 80, True, -1, 4),
    "musicExciting": (43, 120, True, -1, 6),
    "musicChaos": (38, 150, True, -1, 8),
    "musicWin": (48, 110, False, 0, 2),
    "musicFail": (40, 70, True, 0, 2),
    "musicHalloween": (41, 100, True, -1, 4),
    "halloween": (39, 130, True, -1, 6),
}
MUSIC_RATE = 22050


def hz(note):
    return 440 * 2 ** ((note - 69) / 12)


def track(name, spec):
    """Bass on the beat and an arpeggio over a four-chord loop; the seed is the track's name."""
    root, bpm, minor, _, bars = spec
    rng = random.Random(name)
    scale = [0, 2, 3, 5, 7, 8, 10] if minor else [0, 2, 4, 5, 7, 9, 11]
    chords = [0] + [rng.choice([3, 4, 5]) for _ in range(3)]
    beat = 60 / bpm
    n = int(bars * 4 * beat * MUSIC_RATE)
    out = [0.0] * n
    step = int(beat / 2 * MUSIC_RATE)
    for k in range(n // step):
        bar = (k // 8) % len(chords)
        degree = chords[bar] + (0, 2, 4, 2)[k % 4] + (7 if rng.random() < 0.25 else 0)
        note = root + 12 + scale[degree % 7] + 12 * (degree // 7)
        voices = [(hz(note), 0.18, 2.0)]
        if k % 2 == 0:
            voices.append((hz(root + scale[chords[bar] % 7]), 0.3, 1.0))
        for f, gain, power in voices:
            for i in range(step):
                p = 2 * math.pi * f * i / MUSIC_RATE
                out[k * step + i] += gain * (1 - i / step) ** power * (math.sin(p) + 0.3 * math.sin(2 * p))
    return out


# --- What the hand-written content names ------------------------------------------------------

def content_clips():
    """The effect names of the definitions and AI scripts and the music of the level infos."""
    effects, music = [], []
    for pattern in ("assets/definitions/*.hx", "assets/ai/*.hx"):
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            effects += re.findall(r'\w*(?:Clip|Sound)\w*\s*:\s*"([^"]+)"', text)
            for items in re.findall(r'\w*(?:Clip|Sound)\w*\s*:\s*\[([^\]]*)\]', text):
                effects += re.findall(r'"([^"]+)"', items)
    for path in sorted(glob.glob(os.path.join(ROOT, "assets", "maps", "*", "info.json"))):
        with open(path, encoding="utf-8") as f:
            chosen = json.load(f).get("music")
        music += [chosen] if isinstance(chosen, str) else list(chosen.values()) if isinstance(chosen, dict) else []
    return effects, music


def write_game_audio(out):
    os.makedirs(os.path.join(out, "sfx"), exist_ok=True)
    os.makedirs(os.path.join(out, "music"), exist_ok=True)
    named_effects, named_music = content_clips()
    music = dict(MUSIC)
    for name in named_music:
        if isinstance(name, str) and name not in music:
            c = zlib.crc32(name.encode("utf-8"))
            music[name] = (38 + c % 12, 80 + (c >> 4) % 60, bool(c & 1), -1, 4)
    effects = dict(EFFECTS)
    for name in named_effects:
        if name not in effects and name not in music:
            effects[name] = blip(name)

    manifest = {}
    for name, (category, reach, volume, loops, makers) in effects.items():
        variants = []
        for v, make in enumerate(makers):
            file = f"sfx/{name}{v + 1 if len(makers) > 1 else ''}.wav"
            write_wav(os.path.join(out, file), pcm(make(random.Random(f"{name}/{v}"))))
            variants.append({"file": f"assets/audio/{file}", "minDistance": 1, "maxDistance": reach,
                             "volume": volume, "loops": loops, "category": category})
        manifest[name] = variants
    write_manifest(os.path.join(out, "mission.json"), manifest)

    if shutil.which("oggenc") is None:
        print("oggenc (package vorbis-tools) is absent: the effects were written, the music was not", file=sys.stderr)
        sys.exit(3)
    manifest = {}
    for name, spec in music.items():
        file = f"music/{name}.ogg"
        encode_ogg(os.path.join(out, file), pcm(track(name, spec)), 1, MUSIC_RATE, -1)
        manifest[name] = [{"file": f"assets/audio/{file}", "minDistance": 1000, "maxDistance": 2000,
                           "volume": 0.8, "loops": spec[3], "ambient": True, "stream": True}]
    write_manifest(os.path.join(out, "music.json"), manifest)


def write_manifest(path, manifest):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")


def sine(hz_, i, amplitude, rate):
    return round(amplitude * 32767 * math.sin(2 * math.pi * hz_ * i / rate))


def write_fixtures():
    rate = 44100
    tone = b"".join(struct.pack("<h", sine(440, i, 0.8, rate)) for i in range(rate // 4))
    encode_ogg(os.path.join(ROOT, "tests/platform/fixtures/tone.ogg"), tone, 1, rate, 2)
    chord = b"".join(struct.pack("<hh", sine(440, i, 0.4, rate), sine(660, i, 0.4, rate)) for i in range(rate * 10))
    encode_ogg(os.path.join(ROOT, "bench/audio/chord-10s.ogg"), chord, 2, rate, 4)


def main():
    if sys.argv[1:] == ["--fixtures"]:
        write_fixtures()
    else:
        write_game_audio(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "audio"))


if __name__ == "__main__":
    main()
