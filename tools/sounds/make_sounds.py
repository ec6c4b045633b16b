#!/usr/bin/env python3
"""Writes the phone's interface sounds and the background loop as WAV files.

Every sound is synthesised here from sine tones and seeded noise, so the output is the same
byte for byte on every run. Usage:

    python3 tools/sounds/make_sounds.py [OUTPUT_DIR]

OUTPUT_DIR defaults to content/sounds next to this script's repository root.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100
LOOP_RATE = 22050


def envelope(t, attack, decay):
    """A fast linear attack, then an exponential decay with time constant `decay`."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def fade_out(samples, rate, seconds=0.01):
    """Brings the last `seconds` down to silence so that no sound ends in a click."""
    n = min(len(samples), int(rate * seconds))
    for i in range(n):
        samples[len(samples) - n + i] *= 1.0 - (i + 1) / n
    return samples


def message_pop(rate=RATE):
    """A short round blip whose pitch rises, for a received message."""
    length = 0.14
    out = []
    phase = 0.0
    for i in range(int(rate * length)):
        t = i / rate
        freq = 620.0 + 900.0 * min(1.0, t / 0.05)
        phase += 2 * math.pi * freq / rate
        tone = math.sin(phase) + 0.25 * math.sin(2 * phase)
        out.append(0.55 * tone * envelope(t, 0.004, 0.035))
    return fade_out(out, rate)


def send_whoosh(rate=RATE):
    """Noise through a resonant band-pass whose centre sweeps upwards, for a sent message."""
    length = 0.26
    rng = random.Random(20181221)
    out = []
    y1 = y2 = 0.0
    n = int(rate * length)
    for i in range(n):
        t = i / rate
        centre = 400.0 + 3200.0 * (t / length) ** 1.5
        r = 0.985
        theta = 2 * math.pi * centre / rate
        a1 = -2 * r * math.cos(theta)
        a2 = r * r
        x = rng.uniform(-1.0, 1.0)
        y = (1 - r) * x - a1 * y1 - a2 * y2
        y2, y1 = y1, y
        shape = math.sin(math.pi * t / length) ** 2
        out.append(6.0 * y * shape)
    return fade_out(out, rate)


def chime(rate=RATE):
    """Two bell notes a fourth apart, for a notification."""
    length = 0.9
    notes = [(1318.5, 0.0), (1760.0, 0.12)]  # E6, then A6
    out = []
    for i in range(int(rate * length)):
        t = i / rate
        v = 0.0
        for freq, start in notes:
            if t < start:
                continue
            u = t - start
            env = envelope(u, 0.003, 0.22)
            v += env * (math.sin(2 * math.pi * freq * u)
                        + 0.3 * math.sin(2 * math.pi * 2.76 * freq * u) * math.exp(-u / 0.05))
        out.append(0.32 * v)
    return fade_out(out, rate, 0.05)


def click(rate=RATE):
    """A very short dry tick, for a confirmation."""
    length = 0.035
    rng = random.Random(7)
    out = []
    for i in range(int(rate * length)):
        t = i / rate
        tone = math.sin(2 * math.pi * 2100.0 * t)
        noise = rng.uniform(-1.0, 1.0)
        out.append(0.5 * (0.8 * tone + 0.2 * noise) * envelope(t, 0.0008, 0.006))
    return fade_out(out, rate, 0.005)


def background_loop(rate=LOOP_RATE):
    """A quiet pad of two chords that loops without a seam.

    Every partial completes a whole number of cycles in the loop's length, and the two chords
    cross-fade with envelopes that are themselves periodic in that length.
    """
    length = 8.0

    def snap(freq):
        return round(freq * length) / length

    chord_a = [snap(f) for f in (220.0, 261.63, 329.63, 440.0)]  # A minor
    chord_b = [snap(f) for f in (174.61, 220.0, 261.63, 349.23)]  # F major
    out = []
    for i in range(int(rate * length)):
        t = i / rate
        w = 2 * math.pi * t / length
        env_a = 0.5 + 0.5 * math.cos(w)
        env_b = 0.5 - 0.5 * math.cos(w)
        shimmer = 1.0 + 0.15 * math.sin(4 * w)
        v = 0.0
        for freq in chord_a:
            v += env_a * math.sin(2 * math.pi * freq * t)
        for freq in chord_b:
            v += env_b * math.sin(2 * math.pi * freq * t)
        out.append(0.06 * shimmer * v)
    return out


def write_wav(path, samples, rate, loudest):
    """Writes 16-bit mono PCM, scaled so that the loudest sample is `loudest` (0 to 1)."""
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = loudest / peak
    frames = bytearray()
    for s in samples:
        value = int(round(s * scale * 32767))
        frames += struct.pack("<h", max(-32768, min(32767, value)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


SOUNDS = {
    # name: (synthesis, sample rate, loudest sample)
    "receive_msg.wav": (message_pop, RATE, 0.6),
    "send_msg.wav": (send_whoosh, RATE, 0.5),
    "notification.wav": (chime, RATE, 0.5),
    "confirm.wav": (click, RATE, 0.45),
    "bgm_loop.wav": (background_loop, LOOP_RATE, 0.25),
}


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(root, "content", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    for name, (make, rate, loudest) in SOUNDS.items():
        path = os.path.join(out_dir, name)
        write_wav(path, make(rate), rate, loudest)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
