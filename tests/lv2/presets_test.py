#!/usr/bin/python3
"""Every preset of the bundle loaded in a real host and heard: lv2file loads each by its label
(-P, as a user picks it from a host's menu) and renders one second; the plug-in at its defaults
renders the same second. Each preset must be audible and distinct from every other preset of
its plug-in and from the defaults.

- Oscillators render with no input (a silent Sync, no MIDI: they play at their Pitch control).
  Effects get a signal in their main input: steady white noise (vol_add, line_drop: levels and
  drops show), or a 20 ms burst of it at the start (big_delay: its echoes show).
- Audible: the loudest output's level over the second is at least -40 dBFS (RMS).
- Distinct: two renders differ by at least 3 dB somewhere in their features, which are, per
  output, the level (RMS, dBFS) of each 50 ms of the second and the level of each third-octave
  band (40 Hz to 16 kHz) over the whole second. Levels more than 60 dB below the louder
  render's loudest frame (or band), or below -80 dBFS, count as that floor, so that
  differences nobody hears next to the sound do not count. So a preset must change the
  sound's loudness, its timing (an echo, a drop) or its spectrum (a waveform, a harmonic, a
  damping) by 3 dB.
- At least three presets per oscillator and one per effect, and none named after an example
  patch ("EXAMPLE: MODULE").

    presets_test.py BUNDLE_PARENT WORKDIR"""

import os
import sys
import tempfile

import numpy as np
import soundfile as sf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lv2hosts as h  # noqa: E402

RATE = 48000
SECONDS = 1.0
BLOCK = 256
AUDIBLE_DB = -40.0
DISTINCT_DB = 3.0
FLOOR_DB = -80.0
RANGE_DB = 60.0
FRAME_SECONDS = 0.05
BANDS_HZ = (40.0, 16000.0)
# The input each effect hears, in its main input.
NOISE_RMS = 0.25
BURST_SECONDS = 0.02
BURST = {"big_delay"}
LEAST = {name: 3 if name in h.INSTRUMENTS else 1 for name in h.PLUGINS}


def db(x):
    return 10 * np.log10(max(float(x), 1e-30))


def third_octave_edges():
    centres = 1000.0 * 2.0 ** (np.arange(-15, 13) / 3.0)
    centres = centres[(centres >= BANDS_HZ[0]) & (centres <= BANDS_HZ[1])]
    return [(c * 2 ** (-1 / 6), c * 2 ** (1 / 6)) for c in centres]


def features(x):
    """The frame levels and the band levels of every output, in dB."""
    n = x.shape[0]
    frame = int(FRAME_SECONDS * RATE)
    spectrum = np.abs(np.fft.rfft(x * np.hanning(n)[:, None], axis=0)) ** 2 / n
    hz = np.fft.rfftfreq(n, 1.0 / RATE)
    frames = [db(np.mean(x[k:k + frame, c] ** 2)) for c in range(x.shape[1]) for k in range(0, n - frame + 1, frame)]
    bands = [db(spectrum[(hz >= lo) & (hz < hi), c].sum() / n) for c in range(x.shape[1])
             for lo, hi in third_octave_edges()]
    return {"frames": np.array(frames), "bands": np.array(bands)}


def distance(a, b):
    """The largest difference in dB between two renders' features, above their floor."""
    worst = 0.0
    for kind in a:
        floor = max(FLOOR_DB, max(a[kind].max(), b[kind].max()) - RANGE_DB)
        worst = max(worst, float(np.max(np.abs(np.maximum(a[kind], floor) - np.maximum(b[kind], floor)))))
    return worst


def level_db(x):
    return max(20 * np.log10(max(float(np.sqrt(np.mean(x[:, c] ** 2))), 1e-30)) for c in range(x.shape[1]))


def input_file(deliverable, path):
    n = int(SECONDS * RATE)
    if deliverable in h.INSTRUMENTS:
        x = np.zeros(n, np.float32)
    else:
        x = np.random.default_rng(7).normal(0.0, NOISE_RMS, n).astype(np.float32)
        if deliverable in BURST:
            x[int(BURST_SECONDS * RATE):] = 0.0
    sf.write(path, x, RATE, subtype="FLOAT")


def fed_port(info):
    """The audio input the file feeds: the main input, or an oscillator's Sync (silent)."""
    audio = [p for p in info["ports"] if h.kind_of(p) == "audio-in"]
    main = [p for p in audio if "isSideChain" not in p["properties"]]
    return (main or [p for p in audio if not p["symbol"].endswith("_mod")])[0]["symbol"]


def render(deliverable, preset, source, port, out, env):
    cmd = ["lv2file", "--ignore-clipping", "-b", str(BLOCK), "-i", source, "-o", out, "-c", f"1:{port}"]
    if preset is not None:
        cmd += ["-P", preset]
    rc, stdout, stderr = h.run(cmd + [h.uri(deliverable)], env)
    if rc != 0:
        return None, (stdout + stderr).strip()[-300:]
    x, rate = sf.read(out, dtype="float64", always_2d=True)
    return x, ""


def main():
    bundles, workdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(workdir, exist_ok=True)
    faults = []
    with tempfile.TemporaryDirectory() as home:
        env = h.clean_env(bundles, home)
        for name in h.PLUGINS:
            rc, info, err = h.lv2info(name, bundles)
            labels = sorted(info["presets"])
            if rc != 0 or len(labels) < LEAST[name]:
                faults.append(f"{name}: {len(labels)} presets, at least {LEAST[name]} wanted ({err.strip()[:200]})")
                continue
            for label in labels:
                if ": " in label:
                    faults.append(f"{name}: the preset '{label}' is named after an example patch")
            source = os.path.join(workdir, f"{name}-in.wav")
            input_file(name, source)
            port = fed_port(info)
            renders = {}
            for label in [None] + labels:
                tag = "defaults" if label is None else label
                out = os.path.join(workdir, f"{name}-{h.symbol_of(tag)}.wav")
                x, why = render(name, label, source, port, out, env)
                if x is None:
                    faults.append(f"{name}: lv2file did not render '{tag}': {why}")
                    continue
                renders[tag] = (x, features(x))
            print(f"{name} ({len(labels)} presets):")
            for tag, (x, f) in renders.items():
                level = level_db(x)
                others = [(distance(f, g), other) for other, (_, g) in renders.items() if other != tag]
                nearest, to = min(others) if others else (float("inf"), "-")
                print(f"  {tag:28s} level {level:7.1f} dBFS   nearest: {to} ({nearest:.1f} dB apart)")
                if tag != "defaults" and not level >= AUDIBLE_DB:
                    faults.append(f"{name}: the preset '{tag}' is not audible ({level:.1f} dBFS)")
                if nearest < DISTINCT_DB:
                    faults.append(f"{name}: '{tag}' and '{to}' sound alike ({nearest:.2f} dB apart at most)")
    return h.report(sorted(set(faults)))


if __name__ == "__main__":
    sys.exit(main())
