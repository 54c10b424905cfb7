#!/usr/bin/python3
"""A keyboard played into each oscillator plug-in through a small lilv host (lilv_player):
notes on and off at chosen frames, a bend, a note change inside a block, keys on other
channels, bytes that are no note. With Gate off the plug-in must sound as `modhost render`
of the same pitch written as a timeline, sample for sample: each change of the note or the
bend a step of the pitch at its frame (in "Oct" mode the knob's volts plus the semitones / 12,
in "Khz" and "Hz" mode the knob's frequency times 2^(semitones / 12)). With Gate on it must be
the same samples silenced while no key is held and faded over 2 ms (linearly, 96 samples at
48 kHz) where the first key goes down and the last comes up, unchanged everywhere else.

    keyboard_renders.py BUNDLE_PARENT MODHOST LILV_PLAYER WORKDIR"""

import math
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lv2hosts as h  # noqa: E402
import offline_renders as offline  # noqa: E402

RATE = 48000
SAMPLES = 24000
FADE_SECONDS = 0.002


def on(frame, key, velocity=100, channel=1):
    return frame, [0x90 | (channel - 1), key, velocity]


def off(frame, key, channel=1):
    return frame, [0x80 | (channel - 1), key, 0]


def bend(frame, value, channel=1):
    return frame, [0xE0 | (channel - 1), value & 0x7F, value >> 7]


def played(channel=1, noise=()):
    """The phrase: silence first, a bent note, a legato change inside a block, a return to the
    key still held, a note 20 samples long inside one block, a note on of velocity 0, SysEx and
    active sensing between notes; `noise` adds events meant to be ignored."""
    c = channel
    events = [on(1000, 60, channel=c), bend(3000, 12000, c), on(5000, 64, channel=c), bend(6000, 8192, c),
              off(8000, 64, c), off(11000, 60, c), on(14010, 67, channel=c), off(14030, 67, c),
              on(16000, 72, 0, c), on(18000, 48, channel=c), (19000, [0xF0, 0x7E, 1, 0xF7]), (19500, [0xFE]),
              off(22000, 48, c)] + list(noise)
    return sorted(events, key=lambda e: e[0])


# (name, deliverable, the pitch knob's symbol, controls, block and run length, events)
CASES = [
    ("oct", "audio_osc_a", "pitch", {"active": 1, "waveform_a": 1}, 64, played()),
    ("oct-bend12-block256", "audio_osc_a", "pitch", {"active": 1, "waveform_a": 5, "bend_range": 12}, 256, played()),
    ("khz", "multi_osc4", "root_pitch", {"active": 1, "active_waves": 2, "pitch_mode": 1, "root_pitch": 0.5,
                                         "level_2": 5}, 64, played()),
    ("oct", "multi_osc_out8", "root_pitch", {"active": 1, "active_waves": 3, "level_2": 4, "level_3": 3}, 64,
     played()),
    ("hz-channel3", "spectral_osc8", "pitch", {"active": 1, "level_1": 5, "level_3": 2, "pitch_mode": 2, "pitch": 8,
                                               "midi_channel": 3}, 64,
     played(3, noise=[on(2000, 90, channel=1), on(9000, 30, channel=4), off(12000, 48, 3)])),
]


def pitch_changes(events, knob, octave, bend_range, channel):
    """(frame, panel volts) at 0 and wherever the pitch changes; (frame, held) where the held
    state changes. The keyboard as a musician expects it: last note priority, the note kept
    when every key is up, velocity 0 a note off, other channels and other bytes ignored."""
    keys, note, wheel = [], 69, 8192
    volts = [(0, knob)]
    held = [(0, False)]
    for frame, b in events:
        status = b[0]
        if status >= 0xF0 or (channel and (status & 0x0F) != channel - 1):
            continue
        kind = status & 0xF0
        if kind == 0x90 and b[2] > 0:
            if b[1] in keys:
                keys.remove(b[1])
            keys.append(b[1])
        elif kind in (0x80, 0x90) and b[1] in keys:
            keys.remove(b[1])
        elif kind == 0xE0:
            wheel = b[1] | (b[2] << 7)
        note = keys[-1] if keys else note
        offset = wheel - 8192
        semitones = (note - 69) + bend_range * offset / (8192.0 if offset < 0 else 8191.0)
        v = knob + semitones / 12.0 if octave else knob * math.exp2(semitones / 12.0)
        if v != volts[-1][1]:
            volts.append((frame, v))
        if bool(keys) != held[-1][1]:
            held.append((frame, bool(keys)))
    return volts, held


def gated(x, held, rate):
    """The Gate's output from the ungated samples x (frames x channels), as 32-bit floats."""
    steps = max(1, int(math.floor(FADE_SECONDS * rate + 0.5)))
    per = np.float32(1) / np.float32(steps)
    out = x.copy()
    level, k = 0, 0
    changes = held[1:] + [(x.shape[0], None)]
    down = held[0][1]
    for frame, state in changes:
        for n in range(k, frame):
            if down and level < steps:
                level += 1
                out[n] = x[n] * (np.float32(level) * per)
            elif not down:
                # The last step of a fade multiplies by 0 (a negative sample gives -0); after it, 0.
                if level > 0:
                    level -= 1
                    out[n] = x[n] * (np.float32(level) * per)
                else:
                    out[n] = np.float32(0)
        k, down = frame, state
    return out


def main():
    bundles, modhost, player, workdir = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    os.makedirs(workdir, exist_ok=True)
    faults = []
    with tempfile.TemporaryDirectory() as home:
        env = h.clean_env(bundles, home)
        for name, deliverable, pitch, controls, block, events in CASES:
            tag = f"{deliverable}-{name}"
            case_dir = os.path.join(workdir, tag)
            os.makedirs(case_dir, exist_ok=True)
            plugin = offline.Plugin(deliverable, bundles)
            knob_port = plugin.by_symbol[pitch]
            # The knob as typed: the bridge takes the number typed, as modhost does.
            knob = float(controls.get(pitch, knob_port["default"]))
            volts, held = pitch_changes(events, knob, controls.get("pitch_mode", 0) == 0,
                                        controls.get("bend_range", 2.0), controls.get("midi_channel", 0))

            # modhost: every pin as the bridge hands it over, the pitch as a timeline. The player
            # feeds silence into every audio port, and a signal port streams whatever it holds:
            # modhost reads the same silence from a file, one channel per audio input port.
            timeline = ",".join(f"{v!r}@{frame / RATE!r}" for frame, v in volts)
            silence = os.path.join(case_dir, "silence.wav")
            offline.sf.write(silence, np.zeros((SAMPLES, max(1, len(plugin.audio_in))), np.float32), RATE,
                             subtype="FLOAT")
            pins = []
            for p in offline.modhost_pins(plugin, {k: v for k, v in controls.items() if k not in h.KEYBOARD_PORTS},
                                          {}, silence, case_dir, RATE, SAMPLES):
                pins += ["--pin", f"{knob_port['name']}={timeline}" if p.startswith(knob_port["name"] + "=") else p]
            want_path = os.path.join(case_dir, "modhost.f32")
            library = os.path.join(bundles, "zr-modules.lv2", deliverable + ".so")
            rc, _, err = h.run([modhost, "render", library, "--rate", str(RATE), "--block", str(block),
                                "--samples", str(SAMPLES), "--out", want_path] + pins, env)
            if rc != 0:
                faults.append(f"{tag}: modhost render failed ({rc}): {err.strip()}")
                continue
            channels = len([p for p in plugin.ports if h.kind_of(p) == "audio-out"])
            want = np.fromfile(want_path, dtype="<f4").reshape(-1, channels)

            got = {}
            for gate in (0, 1):
                path = os.path.join(case_dir, f"lilv-gate{gate}.f32")
                cmd = [player, "play", h.uri(deliverable), path, "--rate", str(RATE), "--frames", str(SAMPLES),
                       "--block", str(block), "--control", f"gate={gate}"]
                for symbol, value in controls.items():
                    cmd += ["--control", f"{symbol}={offline.typed(value)}"]
                for frame, b in events:
                    cmd += ["--midi", f"{frame}:" + "".join(f"{x:02x}" for x in b)]
                rc, _, err = h.run(cmd, env)
                if rc != 0:
                    faults.append(f"{tag}: lilv_player failed ({rc}): {err.strip()[-400:]}")
                    break
                got[gate] = np.fromfile(path, dtype="<f4").reshape(-1, channels)
            if len(got) < 2:
                continue

            level = float(np.abs(want).max())
            if got[0].shape != want.shape or not np.array_equal(got[0].view(np.uint32), want.view(np.uint32)):
                diff = np.abs(got[0].astype(np.float64) - want) if got[0].shape == want.shape else None
                where = int(np.argmax(diff.max(axis=1))) if diff is not None else -1
                faults.append(f"{tag}: Gate off differs from modhost's pitch timeline"
                              + (f" from sample {int(np.argmax(diff.max(axis=1) > 0))}, most at {where}"
                                 if diff is not None else f": shape {got[0].shape} / {want.shape}"))
            elif level < 0.05:
                faults.append(f"{tag}: too quiet to compare (level {level:.3g})")
            expected = gated(want, held, RATE)
            if not np.array_equal(got[1].view(np.uint32), expected.view(np.uint32)):
                bad = np.flatnonzero((got[1] != expected).any(axis=1))
                faults.append(f"{tag}: Gate on differs from the faded timeline at {len(bad)} samples, first {bad[0]}")
            print(f"  {tag}: {len(volts) - 1} pitch steps, {len(held) - 1} gate changes: "
                  f"{'equal' if not any(f.startswith(tag + ':') for f in faults) else 'DIFFERENT'} "
                  f"({SAMPLES} x {channels}, level {level:.3g})")
    return h.report(faults)


if __name__ == "__main__":
    sys.exit(main())
