#!/usr/bin/env python3
"""Synthesizes every sound of the game with sox from the readable recipe
assets-src/sounds/sounds.txt and encodes each to the .mp3 file the game names.

    make_sounds.py RECIPE OUT_DIR [SCRATCH_DIR]

Recipe format (docs/assets.md has the full description); lines starting with # are comments:

    [name]                 one sound, written as OUT_DIR/name.mp3
    layer ARGS...          an effect layer: sox arguments after "sox -n out.wav", e.g.
                           "synth 0.2 sine 600-900 fade q 0 0.2 0.15"; layers are mixed
    tempo BPM              beats per minute of the voices that follow
    voice KIND VOL ATTACK RELEASE : NOTES...
                           a melody or chord line; KIND is a sox synth wave (sine, square,
                           triangle, sawtooth, pluck), VOL its gain (0..1), ATTACK and RELEASE
                           fade times in seconds; NOTES are NOTE:BEATS with NOTE like C4, F#3,
                           Bb5, a chord C4+E4+G4, or r for a rest
    repeat N               the voices of this sound play N times over
    post ARGS...           sox effects on the mix (reverb, gain, fades)
    level DB               the peak level the sound is normalised to at the end (default -1 dB;
                           music sits lower than the effects over it)

Every sound is normalised after its post effects, so levels stay even. sox runs in repeatable mode (-R), so noise layers are the same on every build.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

RATE = "44100"
NOTE_BASE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def fail(recipe, line_no, message):
    sys.exit("make_sounds: %s:%d: %s" % (recipe, line_no, message))


def frequency(note):
    """A4 = 440 Hz; note like C4, F#3, Bb5."""
    name, rest = note[0].upper(), note[1:]
    if name not in NOTE_BASE or not rest:
        raise ValueError(note)
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    semis = NOTE_BASE[name] + shift + (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12.0)


def sox(args):
    subprocess.run(["sox", "-R", "-V1"] + args, check=True)


def parse(recipe):
    sounds, current = [], None
    with open(recipe) as f:
        for no, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                if not line.endswith("]") or len(line) < 3:
                    fail(recipe, no, "a sound name is written [name]")
                current = {"name": line[1:-1], "layers": [], "voices": [], "post": [], "repeat": 1,
                           "tempo": 100.0, "level": -1.0, "line": no}
                sounds.append(current)
                continue
            if current is None:
                fail(recipe, no, "a line before the first [name]")
            word, _, args = line.partition(" ")
            if word == "layer":
                current["layers"].append(args.split())
            elif word == "tempo":
                current["tempo"] = float(args)
            elif word == "level":
                current["level"] = float(args)
            elif word == "repeat":
                current["repeat"] = int(args)
            elif word == "post":
                current["post"] += args.split()
            elif word == "voice":
                head, sep, notes = args.partition(":")
                parts = head.split()
                if not sep or len(parts) != 4:
                    fail(recipe, no, "voice KIND VOL ATTACK RELEASE : NOTES")
                kind, vol, attack, release = parts[0], float(parts[1]), float(parts[2]), float(parts[3])
                parsed = []
                for token in notes.split():
                    pitch, _, beats = token.partition(":")
                    try:
                        freqs = [] if pitch == "r" else [frequency(p) for p in pitch.split("+")]
                        parsed.append((freqs, float(beats or "1")))
                    except ValueError:
                        fail(recipe, no, "bad note %r" % token)
                current["voices"].append((kind, vol, attack, release, current["tempo"], parsed))
            else:
                fail(recipe, no, "unknown line %r" % word)
    return sounds


def render_voice(voice, repeat, scratch, tag):
    kind, vol, attack, release, tempo, notes = voice
    beat = 60.0 / tempo
    parts = []
    for index, (freqs, beats) in enumerate(notes * repeat):
        length = beats * beat
        part = os.path.join(scratch, "%s_%04d.wav" % (tag, index))
        if not freqs:
            sox(["-n", "-r", RATE, "-c", "1", part, "trim", "0", "%.4f" % length])
        else:
            # The tones of a chord are mixed into the one channel.
            tones = []
            for i, f in enumerate(freqs):
                tones += [kind] + (["mix"] if i else []) + ["%.3f" % f]
            fade_in = min(attack, length / 2)
            fade_out = min(release, length - fade_in)
            sox(["-n", "-r", RATE, "-c", "1", part, "synth", "%.4f" % length] + tones +
                ["gain", "-n", "-1", "vol", "%.3f" % vol, "fade", "q", "%.4f" % fade_in, "%.4f" % length,
                 "%.4f" % fade_out])
        parts.append(part)
    out = os.path.join(scratch, tag + ".wav")
    sox(parts + [out])
    return out


def render(sound, out_dir, scratch):
    name = sound["name"]
    inputs = []
    for i, layer in enumerate(sound["layers"]):
        part = os.path.join(scratch, "%s_layer%d.wav" % (name, i))
        sox(["-n", "-r", RATE, "-c", "1", part] + layer)
        inputs.append(part)
    for i, voice in enumerate(sound["voices"]):
        inputs.append(render_voice(voice, sound["repeat"], scratch, "%s_voice%d" % (name, i)))
    if not inputs:
        sys.exit("make_sounds: [%s] has no layer or voice" % name)
    mix = os.path.join(scratch, name + "_mix.wav")
    if len(inputs) == 1:
        shutil.copy(inputs[0], mix)
    else:
        sox(["-m"] + inputs + [mix])
    out = os.path.join(out_dir, name + ".mp3")
    sox([mix, "-C", "128", out, "gain", "-n", "-6"] + sound["post"] + ["gain", "-n", "%.1f" % sound["level"]])


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    recipe, out_dir = sys.argv[1], sys.argv[2]
    sounds = parse(recipe)
    os.makedirs(out_dir, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="zelvo_sounds_", dir=sys.argv[3] if len(sys.argv) == 4 else None)
    try:
        # sox does the work; three sounds at a time keep a shared build machine usable.
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            for done in [pool.submit(render, sound, out_dir, scratch) for sound in sounds]:
                done.result()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
