#!/usr/bin/env python3
"""Synthesises all of Hexheal's sounds into content/sound/ (16-bit mono WAV, 22050 Hz).

Standard library only; every random choice comes from a seeded generator, so two runs give
byte-identical files.  Loops (the music and the five wave sounds) are rendered circularly:
notes, filters and echoes that run past the end wrap around to the start, so the files loop
without a click.

    python3 tools/sound/make_sound.py        # writes content/sound/*.wav, README.md, manifest "sound"
"""

import array
import json
import math
import os
import random
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "content", "sound")
SCRIPT = "tools/sound/make_sound.py"
SR = 22050
TAU = 2.0 * math.pi


# --------------------------------------------------------------------------- basics

def buf(seconds):
    return [0.0] * int(round(seconds * SR))


def midi(n):
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


def tone(b, start, dur, freq, amp, attack=0.005, decay=None, release=0.05, partials=((1, 1.0),),
         vibrato=0.0, vib_rate=5.0, glide=None, wrap=False, loop_safe=False):
    """Add a note. decay: exponential time constant (s) or None for a sustained note.
    glide: end frequency for a pitch slide over the note.  wrap: indices wrap (loops)."""
    n0 = int(round(start * SR))
    total = int((dur + release) * SR)
    N = len(b)
    sr = float(SR)
    phase = 0.0
    att = max(1, int(attack * SR))
    rel_start = int(dur * SR)
    rel = max(1, int(release * SR))
    for i in range(total):
        t = i / sr
        f = freq if glide is None else freq * (glide / freq) ** min(1.0, t / dur)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * vib_rate * t)
        phase += f / sr
        if i < att:
            env = i / att
        else:
            env = 1.0
        if decay is not None:
            env *= math.exp(-t / decay)
        if i >= rel_start:
            env *= max(0.0, 1.0 - (i - rel_start) / rel)
        if env < 1e-5 and i > att:
            if decay is not None or i >= rel_start:
                break
        s = 0.0
        for (k, a) in partials:
            s += a * math.sin(TAU * phase * k)
        j = n0 + i
        if wrap:
            j %= N
        elif j >= N:
            break
        b[j] += amp * env * s


def noise(b, start, dur, amp, rng, attack=0.002, decay=0.1, lowpass=None, highpass=None, wrap=False):
    """Filtered noise burst with exponential decay (decay None: flat)."""
    n0 = int(round(start * SR))
    n = int(dur * SR)
    N = len(b)
    lp = hp = 0.0
    a_lp = 1.0 - math.exp(-TAU * lowpass / SR) if lowpass else 1.0
    a_hp = 1.0 - math.exp(-TAU * highpass / SR) if highpass else 0.0
    att = max(1, int(attack * SR))
    for i in range(n):
        t = i / SR
        x = rng.uniform(-1.0, 1.0)
        lp += a_lp * (x - lp)
        y = lp
        if highpass:
            hp += a_hp * (y - hp)
            y = y - hp
        env = min(1.0, i / att)
        if decay is not None:
            env *= math.exp(-t / decay)
        # fade the last 5 ms so a burst never ends in a click
        tail = n - i
        if tail < 110:
            env *= tail / 110.0
        j = n0 + i
        if wrap:
            j %= N
        elif j >= N:
            break
        b[j] += amp * env * y


def echo(b, delay, feedback, mix, wrap=False, lowpass=None):
    """Feedback delay (a room echo).  With wrap the delay line runs around the loop twice."""
    d = int(delay * SR)
    N = len(b)
    out = list(b)
    line = [0.0] * d
    a = 1.0 - math.exp(-TAU * lowpass / SR) if lowpass else 1.0
    lp = 0.0
    passes = 2 if wrap else 1
    k = 0
    for p in range(passes):
        for i in range(N):
            y = line[k]
            lp += a * (y - lp)
            line[k] = b[i] + lp * feedback
            k = (k + 1) % d
            if p == passes - 1:
                out[i] = b[i] + lp * mix
    if not wrap:
        return out
    return out


def reverb(b, wrap=False, mix=0.25):
    out = list(b)
    for (dl, fb) in ((0.0297, 0.72), (0.0371, 0.70), (0.0411, 0.68), (0.0437, 0.66)):
        wet = echo(b, dl, fb, 1.0, wrap=wrap, lowpass=3500)
        for i in range(len(b)):
            out[i] += (wet[i] - b[i]) * mix * 0.25
    return out


def lowpass_circular(b, cutoff):
    a = 1.0 - math.exp(-TAU * cutoff / SR)
    y = 0.0
    out = [0.0] * len(b)
    for p in range(2):
        for i, x in enumerate(b):
            y += a * (x - y)
            if p == 1:
                out[i] = y
    return out


def fade_edges(b, fin=0.002, fout=0.02):
    n_in, n_out = int(fin * SR), int(fout * SR)
    for i in range(min(n_in, len(b))):
        b[i] *= i / n_in
    for i in range(min(n_out, len(b))):
        b[-1 - i] *= i / n_out


def normalise(b, peak=0.85):
    m = max(1e-9, max(abs(x) for x in b))
    g = peak / m
    return [x * g for x in b]


def soft_clip(b):
    return [math.tanh(x * 1.2) / math.tanh(1.2) for x in b]


CLIPS = []  # (file, logical names, purpose, seconds)


def write(name, b, logical, purpose, peak=0.85, loop=False):
    b = normalise(b, peak)
    if not loop:
        fade_edges(b)
    pcm = array.array("h", [max(-32767, min(32767, int(round(x * 32767.0)))) for x in b])
    if sys.byteorder == "big":
        pcm.byteswap()
    path = os.path.join(OUT, name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())
    CLIPS.append((name, logical, purpose, len(b) / SR, loop))


# --------------------------------------------------------------------------- one-shots

BELL = ((1, 1.0), (2, 0.30), (3, 0.12), (4.2, 0.05))
SOFT = ((1, 1.0), (2, 0.15))
GLASS = ((1, 1.0), (2.76, 0.45), (5.40, 0.20), (8.93, 0.08))


def make_effects():
    rng = random.Random(1234)

    # a healing drop: a falling "bloop", a small bubble and a soft splash (played at pitch 0.85)
    b = buf(0.7)
    tone(b, 0.0, 0.09, 1400, 0.55, attack=0.002, glide=420, release=0.03, partials=SOFT)
    tone(b, 0.08, 0.12, 520, 0.45, attack=0.004, glide=980, decay=0.08, release=0.05)
    noise(b, 0.02, 0.35, 0.22, rng, decay=0.08, lowpass=3500, highpass=600)
    tone(b, 0.10, 0.5, 660, 0.12, attack=0.01, decay=0.25, partials=BELL)
    write("drop_healing.wav", reverb(b, mix=0.35), ["DropHealingClip"], "healing drop (played at pitch 0.85)")

    # a crystal placed: glassy chime with a click
    b = buf(1.3)
    noise(b, 0.0, 0.03, 0.4, rng, decay=0.006, highpass=2000)
    for (f, a, dl) in ((1318.5, 0.5, 0.0), (1975.5, 0.3, 0.03), (2637.0, 0.18, 0.06)):
        tone(b, dl, 1.0, f, a, attack=0.001, decay=0.32, partials=GLASS)
    write("drop_crystal.wav", reverb(b, mix=0.4), ["DropCrystalClip"], "crystal brush placed")

    # button clicks; the same click at pitch 0.5 is the dull "refused" click
    b = buf(0.09)
    noise(b, 0.0, 0.02, 0.5, rng, decay=0.004, highpass=1500)
    tone(b, 0.0, 0.05, 1800, 0.6, attack=0.0005, decay=0.012, release=0.01, partials=SOFT)
    tone(b, 0.0, 0.06, 620, 0.4, attack=0.0005, decay=0.02, release=0.01)
    write("button_click.wav", b, ["ButtonClickClip", "ButtonClip"],
          "button click; also the page swiper's click and, at pitch 0.5, its dull click")
    b = buf(0.16)
    for (dl, f) in ((0.0, 1400), (0.06, 900)):
        noise(b, dl, 0.015, 0.35, rng, decay=0.004, highpass=1200)
        tone(b, dl, 0.05, f, 0.55, attack=0.0005, decay=0.015, release=0.01, partials=SOFT)
    write("button_back.wav", b, ["ButtonBackClickClip", "ButtonBackClip"], "back / close button click")

    # message or hint window opening: two soft bell notes rising
    b = buf(1.0)
    tone(b, 0.0, 0.6, midi(79), 0.45, attack=0.01, decay=0.25, partials=BELL)
    tone(b, 0.09, 0.7, midi(84), 0.45, attack=0.01, decay=0.3, partials=BELL)
    write("message_open.wav", reverb(b, mix=0.4), ["MassageClip"], "message and hint windows opening")

    # a newly opened puzzle on level select: a quick sparkling arpeggio
    b = buf(1.6)
    for i, n in enumerate((84, 88, 91, 96, 100)):
        tone(b, i * 0.07, 0.8, midi(n), 0.32, attack=0.003, decay=0.3, partials=BELL)
    for i in range(10):
        tone(b, 0.3 + rng.random() * 0.6, 0.2, midi(96 + rng.choice((0, 4, 7, 12))), 0.08, attack=0.002, decay=0.06)
    write("new_level_opened.wav", reverb(b, mix=0.45), ["NewLevelOpenedClip"], "a newly opened puzzle celebrated")

    # win: rising major arpeggio and a warm chord
    b = buf(3.0)
    for i, n in enumerate((72, 76, 79, 84)):
        tone(b, i * 0.12, 0.5, midi(n), 0.35, attack=0.005, decay=0.35, partials=BELL)
    for n in (60, 64, 67, 72, 76):
        tone(b, 0.5, 1.6, midi(n), 0.16, attack=0.06, decay=1.0, release=0.6, partials=SOFT)
    tone(b, 0.5, 1.8, midi(88), 0.12, attack=0.01, decay=0.6, partials=BELL)
    write("win.wav", reverb(b, mix=0.45), ["WinClip"], "puzzle won (win window)")

    # lose: three falling minor notes over a low hum
    b = buf(2.6)
    for i, n in enumerate((67, 63, 60)):
        tone(b, i * 0.32, 0.55, midi(n), 0.35, attack=0.01, decay=0.45, release=0.2, partials=SOFT)
    tone(b, 0.9, 1.2, midi(48), 0.25, attack=0.15, decay=0.9, release=0.4, partials=((1, 1.0), (2, 0.3), (3, 0.1)))
    write("lose.wav", reverb(b, mix=0.35), ["LoseClip"], "puzzle lost")

    # the finishing rings of a win
    b = buf(0.9)
    tone(b, 0.0, 0.5, midi(91), 0.5, attack=0.004, decay=0.18, partials=BELL)
    tone(b, 0.0, 0.5, midi(98), 0.15, attack=0.004, decay=0.1)
    write("green_ring_small.wav", reverb(b, mix=0.35), ["GreenRingSmallClip"], "small finishing ring (per plant)")
    b = buf(2.2)
    noise(b, 0.0, 1.2, 0.25, rng, attack=0.25, decay=0.4, lowpass=1800, highpass=200)
    for n in (60, 67, 72, 76):
        tone(b, 0.05, 1.4, midi(n), 0.2, attack=0.02, decay=0.7, release=0.4, partials=BELL)
    write("green_ring_big.wav", reverb(b, mix=0.45), ["GreenRingBigclip"], "big finishing ring of a win")

    # leaf bursts of the win window, one step higher each
    for k, n in enumerate((76, 79, 84)):
        b = buf(1.0)
        noise(b, 0.0, 0.35, 0.35, rng, attack=0.005, decay=0.09, lowpass=6000, highpass=1500)
        noise(b, 0.05, 0.25, 0.2, rng, attack=0.005, decay=0.06, lowpass=5000, highpass=2500)
        tone(b, 0.02, 0.6, midi(n), 0.45, attack=0.003, decay=0.22, partials=BELL)
        tone(b, 0.02, 0.6, midi(n + 12), 0.12, attack=0.003, decay=0.12)
        write("leaf_explosion_%d.wav" % (k + 1), reverb(b, mix=0.35), ["LeafExplosion%dClip" % (k + 1)],
              "win window: plant icon %d lights up" % (k + 1))

    # perfect: shimmering chord and sparkles
    b = buf(2.6)
    noise(b, 0.0, 0.5, 0.3, rng, decay=0.12, lowpass=8000, highpass=2500)
    for n in (72, 76, 79, 83, 86):
        tone(b, 0.0, 1.8, midi(n), 0.18, attack=0.004, decay=0.9, release=0.3, partials=BELL, vibrato=0.003)
    for i in range(18):
        tone(b, 0.1 + rng.random() * 1.2, 0.2, midi(rng.choice((96, 98, 100, 103, 105, 108))), 0.07,
             attack=0.002, decay=0.05)
    write("perfect_explosion.wav", reverb(b, mix=0.5), ["PerfectExplosionClip"], "win window: perfect star")

    # level select chime (the sound manager holds it; nothing plays it yet)
    b = buf(1.2)
    for i, n in enumerate((79, 84, 86)):
        tone(b, i * 0.1, 0.6, midi(n), 0.3, attack=0.005, decay=0.3, partials=BELL)
    write("level_select.wav", reverb(b, mix=0.4), ["LevelSelect"], "level-select chime (held by the sound manager)")

    # extras for effects the game may add sound to
    b = buf(0.8)
    tone(b, 0.0, 0.45, 620, 0.4, attack=0.005, glide=180, release=0.1, partials=((1, 1.0), (2, 0.25)))
    noise(b, 0.0, 0.4, 0.3, rng, decay=0.1, lowpass=2500, highpass=300)
    write("plant_death.wav", reverb(b, mix=0.3), ["PlantDeathClip"], "a plant overrun (with the plant death effect)")
    b = buf(1.6)
    tone(b, 0.0, 0.5, 440, 0.25, attack=0.02, glide=1760, release=0.1, partials=SOFT)
    for i, n in enumerate((81, 85, 88, 93)):
        tone(b, 0.45 + i * 0.08, 0.7, midi(n), 0.3, attack=0.003, decay=0.35, partials=GLASS)
    write("hidden_block_found.wav", reverb(b, mix=0.45), ["HiddenBlockFoundClip"],
          "a hidden block uncovered (with the hidden-block effect)")
    b = buf(2.0)
    for i, n in enumerate((72, 76, 79)):
        tone(b, i * 0.15, 0.3, midi(n), 0.3, attack=0.005, decay=0.3, partials=BELL)
    for n in (72, 76, 79, 84):
        tone(b, 0.45, 1.0, midi(n), 0.18, attack=0.01, decay=0.6, release=0.3, partials=BELL)
    write("achievement.wav", reverb(b, mix=0.45), ["AchievementClip"], "achievement completed (message)")
    b = buf(0.4)
    noise(b, 0.0, 0.38, 0.5, rng, attack=0.12, decay=0.1, lowpass=2200, highpass=400)
    write("page_swipe.wav", b, ["PageSwipeClip"], "page swipe whoosh")
    b = buf(0.2)
    tone(b, 0.0, 0.12, 180, 0.6, attack=0.001, decay=0.04, glide=110, release=0.02)
    noise(b, 0.0, 0.05, 0.2, rng, decay=0.01, lowpass=1200)
    write("drop_refused.wav", b, ["DropRefusedClip"], "dull thud for a refused drop")


# --------------------------------------------------------------------------- wave loops

LOOP = 4.0


def q(f):
    """Round a frequency so it fits a whole number of cycles into the loop."""
    return round(f * LOOP) / LOOP


def make_waves():
    rng = random.Random(99)
    N = int(LOOP * SR)

    def loop_tone(b, f, amp, partials=((1, 1.0),), trem_rate=0.0, trem_depth=0.0, phase=0.0):
        f = q(f)
        tr = q(trem_rate) if trem_rate else 0.0
        for i in range(N):
            t = i / SR
            s = 0.0
            for (k, a) in partials:
                s += a * math.sin(TAU * f * k * t + phase * k)
            env = 1.0 - trem_depth * (0.5 + 0.5 * math.sin(TAU * tr * t)) if tr else 1.0
            b[i] += amp * env * s

    # the harmful rot: a low rumble with a slow uneasy swell
    b = [0.0] * N
    noise(b, 0.0, LOOP, 0.9, rng, attack=0.0001, decay=None, lowpass=180, wrap=True)
    b = lowpass_circular(b, 220)
    loop_tone(b, 55.0, 0.25, ((1, 1.0), (2, 0.3)), trem_rate=0.5, trem_depth=0.6)
    loop_tone(b, 58.25, 0.12, ((1, 1.0),), trem_rate=0.75, trem_depth=0.8)
    write("wave_bad_rot.wav", b, ["BadRotWaveClip"], "looping sound of the harmful rot", peak=0.7, loop=True)

    def sparkles(b, notes, count, decay, amp):
        for i in range(count):
            tone(b, rng.random() * LOOP, 0.25, midi(rng.choice(notes)), amp, attack=0.003, decay=decay,
                 partials=BELL, wrap=True)

    # AntiNormalRot: a clear shimmer with bubbles
    b = [0.0] * N
    loop_tone(b, midi(76), 0.12, SOFT, trem_rate=1.0, trem_depth=0.5)
    loop_tone(b, midi(83), 0.08, SOFT, trem_rate=1.5, trem_depth=0.6)
    sparkles(b, (88, 91, 95, 100), 14, 0.08, 0.2)
    for i in range(10):
        tone(b, rng.random() * LOOP, 0.06, 600 + rng.random() * 500, 0.12, attack=0.003, glide=1500, decay=0.03,
             wrap=True)
    write("wave_anti_normal.wav", b, ["AntiNormalRotWaveClip"], "looping sound of healing spreading (AntiNormalRot)",
          peak=0.6, loop=True)

    # AntiNormal2Rot: a wavering, warmer shimmer
    b = [0.0] * N
    loop_tone(b, midi(74), 0.12, SOFT, trem_rate=0.75, trem_depth=0.6)
    loop_tone(b, midi(81), 0.09, SOFT, trem_rate=1.25, trem_depth=0.6, phase=1.0)
    sparkles(b, (86, 89, 93, 98), 12, 0.1, 0.18)
    write("wave_anti_normal2.wav", b, ["AntiNormal2RotWaveClip"], "looping sound of AntiNormal2Rot spreading",
          peak=0.6, loop=True)

    # AntiFastRot: quick ticking pulses
    b = [0.0] * N
    loop_tone(b, midi(79), 0.10, SOFT, trem_rate=8.0, trem_depth=0.9)
    for i in range(32):
        tone(b, i * LOOP / 32, 0.04, midi(91 + (i % 4) * 2), 0.12, attack=0.001, decay=0.015, wrap=True)
    write("wave_anti_fast.wav", b, ["AntiFastRotWaveClip"], "looping sound of AntiFastRot spreading",
          peak=0.6, loop=True)

    # AntiDevilRot: a bright, hopeful chord hum
    b = [0.0] * N
    for n, a in ((60, 0.12), (67, 0.10), (72, 0.08), (76, 0.07)):
        loop_tone(b, midi(n), a, ((1, 1.0), (2, 0.2), (3, 0.08)), trem_rate=0.5, trem_depth=0.3, phase=n * 0.1)
    sparkles(b, (84, 88, 91), 6, 0.2, 0.12)
    write("wave_anti_devil.wav", b, ["AntiDevilRotWaveClip"], "looping sound of AntiDevilRot spreading",
          peak=0.6, loop=True)


# --------------------------------------------------------------------------- music

BEAT = 0.75          # 80 beats per minute
BAR = 4 * BEAT
CHORDS = [  # two bars each: (root midi, chord tones)
    ("Cmaj7", 48, (60, 64, 67, 71)), ("Am7", 45, (57, 60, 64, 67)), ("Fmaj7", 41, (57, 60, 64, 65)),
    ("G6", 43, (59, 62, 64, 67)),
    ("Fmaj7", 41, (57, 60, 64, 65)), ("Em7", 40, (55, 59, 62, 64)), ("Dm7", 38, (57, 60, 62, 65)),
    ("Gsus", 43, (55, 60, 62, 67)),
    ("Cmaj7", 48, (60, 64, 67, 71)), ("Am7", 45, (57, 60, 64, 67)), ("Fmaj7", 41, (57, 60, 64, 65)),
    ("G", 43, (55, 59, 62, 67)),
]
MELODY_A = [(0, 76, 2), (2, 79, 1), (3, 76, 1), (4, 74, 3), (7, 72, 1), (8, 72, 2), (10, 76, 1), (11, 74, 1),
            (12, 69, 4), (16, 72, 2), (18, 69, 1), (19, 72, 1), (20, 77, 3), (23, 76, 1), (24, 74, 2), (26, 71, 1),
            (27, 74, 1), (28, 79, 4)]
MELODY_B = [(0, 81, 2), (2, 79, 1), (3, 77, 1), (4, 76, 4), (8, 79, 2), (10, 76, 1), (11, 74, 1), (12, 71, 4),
            (16, 74, 2), (18, 77, 1), (19, 81, 1), (20, 79, 3), (23, 77, 1), (24, 76, 2), (26, 74, 2), (28, 71, 4)]
MELODY_C = [(0, 76, 2), (2, 79, 1), (3, 81, 1), (4, 79, 3), (7, 76, 1), (8, 72, 3), (11, 74, 1), (12, 76, 4),
            (16, 77, 2), (18, 76, 1), (19, 74, 1), (20, 72, 3), (23, 69, 1), (24, 71, 2), (26, 74, 2), (28, 72, 4)]


def make_music():
    length = len(CHORDS) * 2 * BAR          # 24 bars = 72 s
    b = [0.0] * int(round(length * SR))
    rng = random.Random(7)
    pad = ((1, 1.0), (2, 0.18), (3, 0.05))
    for ci, (name, root, notes) in enumerate(CHORDS):
        t0 = ci * 2 * BAR
        for n in notes:
            # two slightly detuned voices make a soft chorus
            tone(b, t0, 2 * BAR, midi(n), 0.055, attack=0.9, release=1.2, partials=pad, wrap=True)
            tone(b, t0, 2 * BAR, midi(n) * 1.004, 0.04, attack=1.1, release=1.2, partials=((1, 1.0),), wrap=True)
        for bar in range(2):
            for beat in (0, 2):
                tone(b, t0 + bar * BAR + beat * BEAT, 1.2, midi(root), 0.16 if beat == 0 else 0.11, attack=0.01,
                     decay=0.7, release=0.3, partials=((1, 1.0), (2, 0.35), (3, 0.1)), wrap=True)
        # gentle eighth-note arpeggio from the second phrase on
        if ci >= 4:
            arp = [notes[0] + 12, notes[1] + 12, notes[2] + 12, notes[3] + 12, notes[2] + 12, notes[1] + 12]
            for k in range(16):
                n = arp[k % len(arp)]
                amp = 0.05 if ci < 8 else 0.035
                tone(b, t0 + k * BEAT / 2, 0.3, midi(n), amp, attack=0.004, decay=0.35, release=0.2,
                     partials=BELL, wrap=True)
    for phrase, mel in enumerate((MELODY_A, MELODY_B, MELODY_C)):
        t0 = phrase * 8 * BAR
        for (beat, n, dur) in mel:
            tone(b, t0 + beat * BEAT, dur * BEAT * 0.9, midi(n), 0.14, attack=0.012, decay=1.4, release=0.5,
                 partials=BELL, vibrato=0.002, vib_rate=4.5, wrap=True)
    # soft rain of high notes for air, few and quiet
    for i in range(24):
        tone(b, rng.random() * length, 0.4, midi(rng.choice((88, 91, 93, 96))), 0.025, attack=0.01, decay=0.5,
             partials=BELL, wrap=True)
    b = echo(b, BEAT * 0.75, 0.35, 0.25, wrap=True, lowpass=2500)
    b = reverb(b, wrap=True, mix=0.5)
    b = soft_clip(normalise(b, 0.9))
    write("music_calm.wav", b, ["music1", "musicClip"], "calm background music, 72 s seamless loop (80 bpm, C major)",
          peak=0.8, loop=True)


# --------------------------------------------------------------------------- manifest and readme

def write_manifest():
    path = os.path.join(ROOT, "content", "manifest.json")
    data = {}
    if os.path.exists(path):
        with open(path) as f:
            data = json.load(f)
    sound = {}
    for (name, logical, purpose, secs, loop) in CLIPS:
        for ln in logical:
            sound[ln] = {"file": "sound/" + name, "seconds": round(secs, 3), "loop": loop}
    data["sound"] = sound
    with open(path, "w") as f:
        json.dump(data, f, indent=1, sort_keys=True)
        f.write("\n")


def write_readme():
    total = sum(os.path.getsize(os.path.join(OUT, c[0])) for c in CLIPS)
    lines = ["# Sound", "", "Every clip here is synthesised by `%s` (standard-library Python: sine partials, "
             "filtered noise, echoes). Regenerate with" % SCRIPT, "", "    python3 tools/sound/make_sound.py", "",
             "All files are 16-bit mono WAV at %d Hz, %.1f MB in all. The script is deterministic (seeded "
             "randomness). Loops are rendered circularly and loop without a click. `content/manifest.json` "
             "(section `sound`) maps the clip names the code uses to these files." % (SR, total / 1e6), "",
             "| File | Clip names | What it is for | Length (s) | Loop | Made by |", "|---|---|---|---|---|---|"]
    for (name, logical, purpose, secs, loop) in CLIPS:
        lines.append("| %s | %s | %s | %.2f | %s | %s |" % (name, ", ".join("`%s`" % l for l in logical), purpose,
                                                             secs, "yes" if loop else "no", SCRIPT))
    with open(os.path.join(OUT, "README.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    make_effects()
    print("effects done", flush=True)
    make_waves()
    print("waves done", flush=True)
    make_music()
    print("music done", flush=True)
    write_manifest()
    write_readme()


if __name__ == "__main__":
    main()
