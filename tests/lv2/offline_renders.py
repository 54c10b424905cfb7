#!/usr/bin/python3
"""Sound through real LV2 hosts equals our own host: lv2file (at two block lengths) and lv2apply
render WAVs through each plug-in, and `modhost render` renders the same module with the same
inputs and settings; the samples must be equal, bit for bit.

    offline_renders.py BUNDLE_PARENT MODHOST WORKDIR

lv2file passes its block length (-b N) as the nominal and maximum block length, so the module
opens with N samples: the reference is `modhost render --block N`. lv2apply passes no
features and runs blocks of one sample; the bridge then opens the module with 64 samples and
the reference is `modhost render --block 64`, for the cases whose sound does not depend on
how a block is split into calls (not the multi-oscillators' drift, a block-accurate pitch or
big_delay's Static Time).

The inputs as the bridge hands them to the module: a signal input streams from the start,
whatever it holds (in modhost: the file's channel, `wav:FILE:CHANNEL`); a setting's sample
value is its control's value / 10 plus its modulation samples; a modulated input starts static
at its control's value and streams from the first modulation sample that is not 0 (in modhost:
a timeline of that value at 0 and the summed samples, as a WAV, from that sample on). Both
hosts get each control's value as the same decimal text, as a user types it."""

import math
import os
import sys
import tempfile

import numpy as np
import soundfile as sf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lv2hosts as h  # noqa: E402

RATE = 48000
SAMPLES = 24000
LV2FILE_BLOCKS = (64, 256)
DEFAULT_BLOCK = 64  # the bridge's block without a length from the host


def sine(amp, hz):
    return lambda n, rate: (amp * np.sin(2 * np.pi * hz * np.arange(n) / rate)).astype(np.float32)


def gaps(amp, hz, every, silence):
    """A tone with `silence` seconds of silence at the end of every `every` seconds."""
    def make(n, rate):
        t = np.arange(n)
        tone = sine(amp, hz)(n, rate)
        tone[(t % int(every * rate)) >= int((every - silence) * rate)] = 0.0
        return tone
    return make


def after(seconds, make_tone):
    """Silence for `seconds`, then the tone."""
    def make(n, rate):
        tone = make_tone(n, rate)
        tone[:int(seconds * rate)] = 0.0
        return tone
    return make


def clicks(every):
    """A one-sample click every `every` samples: each echo shows where the delay lands."""
    def make(n, rate):
        x = np.zeros(n, np.float32)
        x[::every] = 0.5
        return x
    return make


def pulses(period):
    """Sync pulses: low for the first half period, then high and low in turn. Each half is
    shorter than 64 samples: held longer, the bridge reports the input static."""
    def make(n, rate):
        t = np.arange(n)
        return (((t + period // 2) % period) < period // 2).astype(np.float32)
    return make


# (name, deliverable, controls {symbol: value}, modulation {audio port symbol: generator},
#  hosts: "f" lv2file, "a" lv2apply, "m" lv2file fed only the signal inputs (`-c 1:in`, the
#  other audio ports left unconnected)[, samples]). Every deliverable has a case whose
# modulation streams and one that sets lists. Cases whose sound depends on how blocks are
# split into calls (a harmonic row or frequency limit chosen once per call, drift, big_delay's
# per-call delay split) run through lv2file only.
CASES = [
    ("modulated", "vol_add", {"level_10_100": 5.0},
     {"signal_in": sine(0.5, 220), "level_10_100_mod": sine(0.05, 3), "add_mod": sine(0.01, 50)}, "fa"),
    ("lists", "vol_add", {"volume_mode": 1, "level_10_100": 7.5, "add": 1.5}, {"signal_in": sine(0.5, 220)}, "fa"),

    # What a new user tries first: a saw at 440 Hz.
    ("saw440", "audio_osc_a", {"waveform_a": 1, "active": 1}, {}, "fa"),
    ("modulated", "audio_osc_a", {"active": 1, "waveform_a": 5, "wave_mode": 3, "waveform_b": 6},
     {"pitch_mod": sine(0.05, 3), "phase_mix_width_depth_10_mod": sine(0.2, 5), "sync": pulses(100)}, "f"),
    ("phase", "audio_osc_a", {"active": 1, "waveform_a": 6, "waveform_b": 1, "wave_mode": 4},
     {"phase_mix_width_depth_10_mod": sine(0.3, 5), "sync": pulses(100)}, "fa"),
    ("lists", "audio_osc_a", {"active": 1, "waveform_a": 9, "harmonics_a": 40, "wave_mode": 8, "pitch_mode": 1,
                              "pitch": 0.33, "pitchmod_accuracy": 0}, {"pitch_mod": sine(2.0, 2)}, "f"),

    # Drift depends on the module's block: only renders that keep it (lv2file).
    ("modulated", "multi_osc4", {"active": 1, "active_waves": 4, "analogue_drift_depth": 3.0},
     {"root_pitch_mod": sine(0.03, 2), "phase_pw_2_mod": sine(0.3, 7), "sync": pulses(120)}, "f"),
    ("lists", "multi_osc4", {"active": 1, "active_waves": 3, "waveform_1": 255, "waveform_2": 15, "waveform_3": 8,
                             "harmonics_2": 20, "level_2": 5.0, "level_3": 4.0, "limit_freq_system": 2}, {}, "f"),
    ("waves", "multi_osc4", {"active": 1, "active_waves": 3, "waveform_2": 16, "waveform_3": 5, "level_2": 5.0,
                             "level_3": 3.0, "harmonics_3": 30}, {}, "fa"),

    ("modulated", "multi_osc_out8", {"active": 1, "active_waves": 8, "analogue_drift_depth": 2.0},
     {"root_pitch_mod": sine(0.03, 2), "tuning_3_mod": sine(0.02, 4)}, "f"),
    ("lists", "multi_osc_out8", {"active": 1, "active_waves": 6, "waveform_6": 17, "waveform_4": 3,
                                 "pitch_mode": 1, "root_pitch": 0.44, "hold_on_off": 0}, {}, "fa"),

    ("modulated", "spectral_osc8", {"active": 1, "level_1": 5.0, "level_3": 2.0},
     {"pitch_mod": sine(0.05, 3), "level_2_mod": sine(0.3, 4), "sync": pulses(90)}, "fa"),
    ("lists", "spectral_osc8", {"active": 1, "level_1": 5.0, "level_4": 3.0, "sound_quality": 1,
                                "active_harmonics": 4, "pitch_mode": 1, "pitch": 0.2}, {}, "f"),

    # Static Time splits the delay once per call: lv2file only.
    ("modulated", "big_delay", {"active": 1, "delay_time": 0.05, "fbk_10": 5.0, "damping_0_10": 3.0},
     {"audio_in": sine(0.5, 300), "delay_time_mod": sine(0.001, 2)}, "f"),
    ("fixed", "big_delay", {"active": 1, "delay_time": 0.0125, "fbk_10": 6.0, "time_mode": 0},
     {"audio_in": sine(0.5, 300)}, "fa"),
    ("lists", "big_delay", {"active": 1, "mode": 0, "time_mode": 1, "delay_time": 12.0, "fbk_10": -4.0,
                            "sleep_mode": 1}, {"audio_in": sine(0.5, 300), "delay_time_mod": sine(0.2, 3)}, "f"),

    ("modulated", "line_drop", {"active_time_s": 0.1, "drop_out_time_s": 0.05, "fade_time_s": 0.02},
     {"in": sine(0.5, 300), "drop_out_level_10_100_mod": sine(0.05, 2)}, "fa"),
    ("lists", "line_drop", {"active_time_s": 0.07, "drop_out_time_s": 0.1, "fade_time_s": 0.03,
                            "drop_out_level_10_100": 2.5}, {"in": sine(0.5, 300)}, "fa"),
    # A track's silence is still a stream: the drops keep their rhythm through it.
    ("silences", "line_drop", {"active_time_s": 0.3, "drop_out_time_s": 0.1, "fade_time_s": 0.05},
     {"in": gaps(0.5, 300, 0.5, 0.1)}, "fam", 2 * RATE),
    ("silence_first", "line_drop", {"active_time_s": 0.3, "drop_out_time_s": 0.1, "fade_time_s": 0.05},
     {"in": after(0.75, sine(0.5, 300))}, "fam", 2 * RATE),
    # Delay_Time reaches the delays of every Time Mode, beyond the pin's 174: 500 ms, 500
    # samples, and 8351.5 samples read interpolated (Modulated Time).
    ("500ms", "big_delay", {"active": 1, "mode": 0, "time_mode": 1, "delay_time": 500.0, "fbk_10": 5.0},
     {"audio_in": clicks(9000)}, "fa", RATE),
    ("500samples", "big_delay", {"active": 1, "mode": 0, "time_mode": 2, "delay_time": 500.0, "fbk_10": 5.0},
     {"audio_in": clicks(2000)}, "fa"),
    ("long_interpolated", "big_delay", {"active": 1, "mode": 1, "time_mode": 2, "delay_time": 8351.5},
     {"audio_in": sine(0.5, 300)}, "fa"),
    # Decimals reach the module as modhost makes them of the same text: Delay_Time 0.01 in
    # Time(s) echoes 480 samples late in both, not 479.
    ("decimals", "big_delay", {"active": 1, "mode": 0, "delay_time": 0.01, "fbk_10": 3.3},
     {"audio_in": clicks(2000)}, "fa"),
    ("decimals", "line_drop", {"active_time_s": 0.0125, "drop_out_time_s": 0.07, "fade_time_s": 0.003,
                               "drop_out_level_10_100": 2.675}, {"in": sine(0.5, 300)}, "fa"),
    # big_delay's Sleep Mode with a long silence in the track (20 ms of delay, half fed back):
    # its memory's time runs on through it, and the feedback tail below 1e-14 decays on.
    ("silences", "big_delay", {"active": 1, "time_mode": 1, "delay_time": 20.0, "fbk_10": 5.0,
                               "sleep_mode": 1}, {"audio_in": gaps(0.5, 300, 1.7, 1.4)}, "fm", 2 * RATE),
    # The dry signal the bridge adds as an insert: the module's samples plus the main input
    # times the level / 10, in 32-bit floats (at full level, and at a level that rounds).
    ("dry_full", "big_delay", {"dry_level": 10.0, "time_mode": 1, "delay_time": 120.0, "fbk_10": 4.0},
     {"audio_in": gaps(0.5, 300, 0.25, 0.15)}, "fam"),
    ("dry_part", "big_delay", {"dry_level": 3.7, "delay_time": 0.05, "fbk_10": -3.0, "damping_0_10": 2.0},
     {"audio_in": sine(0.5, 300), "delay_time_mod": sine(0.001, 2)}, "f"),
]


def f32(v):
    return np.float32(v)


def typed(v):
    """A control's value as a user types it: both hosts get this text."""
    return repr(v)


class Plugin:
    def __init__(self, deliverable, bundles):
        rc, info, err = h.lv2info(deliverable, bundles)
        if rc != 0:
            raise RuntimeError(f"lv2info {deliverable}: {err}")
        self.ports = info["ports"]
        self.by_symbol = {p["symbol"]: p for p in self.ports}
        self.audio_in = [p for p in self.ports if h.kind_of(p) == "audio-in"]
        # The module's settings: not the keyboard's ports or the dry level, which no pin has.
        self.controls = [p for p in self.ports if h.kind_of(p) == "control" and p["symbol"] not in h.BRIDGE_PORTS]
        self.main_in = [k for k, p in enumerate(self.audio_in) if "isSideChain" not in p["properties"]]


def is_signal(plugin, port):
    """A signal input port, not a setting's modulation."""
    return not (port["symbol"].endswith("_mod") and port["symbol"][:-4] in plugin.by_symbol)


def modhost_pins(plugin, controls, mods, source, workdir, rate, samples):
    """--pin arguments for modhost: every input as the bridge hands it over. `source` is the
    input file, one channel per audio input port."""
    pins = []
    for c in plugin.controls:
        value = controls.get(c["symbol"], c["default"])
        if h.is_list(c):  # a list or a switch (OFF/ON), by its entries' texts
            pins.append(f"{c['name']}={c['scale'][int(value)]}")  # by its text: "3" may be an entry's text
            continue
        mod = mods.get(c["symbol"] + "_mod")
        if mod is None:
            pins.append(f"{c['name']}={typed(value)}")
            continue
        m = mod(samples, rate)
        static = f32(float(typed(value)) / 10.0)
        pins.append(timeline(c["name"], typed(value), static + m, m, workdir, rate))
    for channel, a in enumerate(plugin.audio_in, 1):
        if is_signal(plugin, a):
            pins.append(f"{a['name']}=wav:{source}:{channel}")
    return pins


def timeline(name, static_text, values, modulation, workdir, rate):
    departs = int(np.argmax(modulation.view(np.uint32) != 0))
    path = os.path.join(workdir, "".join(ch if ch.isalnum() else "_" for ch in name) + ".wav")
    sf.write(path, values.astype(np.float32), rate, subtype="FLOAT")
    return f"{name}={static_text}@0,wav:{path}:1@{repr(departs / rate)}"


def input_file(ports, mods, path, rate, samples):
    """One channel per port, in port order: its generator's samples, or silence."""
    channels = [mods[a["symbol"]](samples, rate) if a["symbol"] in mods else np.zeros(samples, np.float32)
                for a in ports]
    sf.write(path, np.stack(channels, axis=1), rate, subtype="FLOAT")


def with_dry(plugin, controls, wet_path, source, path):
    """The module's render with the bridge's dry signal added, as the bridge adds it: the
    level's float / 10 in double, made a float, times the main input, added in floats."""
    level = controls.get(h.DRY_LEVEL, 0.0)
    if level == 0.0:
        return wet_path
    gain = np.float32(np.float64(np.float32(level)) / 10.0)
    wet, rate = sf.read(wet_path, dtype="float32", always_2d=True)
    x, _ = sf.read(source, dtype="float32", always_2d=True)
    sf.write(path, wet + gain * x[:, plugin.main_in[0]:plugin.main_in[0] + 1], rate, subtype="FLOAT")
    return path


def compare(got_path, want_path, label, faults):
    got, _ = sf.read(got_path, dtype="float32", always_2d=True)
    want, _ = sf.read(want_path, dtype="float32", always_2d=True)
    if got.shape != want.shape:
        faults.append(f"{label}: {got.shape} samples, modhost {want.shape}")
        return
    diff = np.abs(got.astype(np.float64) - want.astype(np.float64))
    worst = float(diff.max())
    level = float(np.abs(want).max())
    if worst != 0.0 or level == 0.0:
        where = np.unravel_index(int(diff.argmax()), diff.shape)
        faults.append(f"{label}: max |difference| {worst:.3g} at sample {where[0]} channel {where[1]} "
                      f"(level {level:.3g})")
    else:
        print(f"  {label.split(': ', 1)[1]}: equal ({got.shape[0]} x {got.shape[1]}, level {level:.3g})")


def main():
    bundles, modhost, workdir = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.makedirs(workdir, exist_ok=True)
    faults = []
    plugins = {}
    with tempfile.TemporaryDirectory() as home:
        env = h.clean_env(bundles, home)
        for name, deliverable, controls, mods, hosts, *length in CASES:
            samples = length[0] if length else SAMPLES
            plugin = plugins.setdefault(deliverable, Plugin(deliverable, bundles))
            tag = f"{deliverable}-{name}"
            case_dir = os.path.join(workdir, tag)
            os.makedirs(case_dir, exist_ok=True)
            src = os.path.join(case_dir, "in.wav")
            input_file(plugin.audio_in, mods, src, RATE, samples)
            library = os.path.join(bundles, "zr-modules.lv2", deliverable + ".so")
            pins = []
            for p in modhost_pins(plugin, controls, mods, src, case_dir, RATE, samples):
                pins += ["--pin", p]
            refs = {}
            for block in sorted(set(LV2FILE_BLOCKS + (DEFAULT_BLOCK,))):
                refs[block] = os.path.join(case_dir, f"modhost-block{block}.wav")
                rc, out, err = h.run([modhost, "render", library, "--rate", str(RATE), "--block", str(block),
                                      "--samples", str(samples), "--out", refs[block]] + pins, env)
                if rc != 0:
                    faults.append(f"{tag}: modhost render failed ({rc}): {err.strip()}")
            print(f"{tag}:")
            for block in refs:
                refs[block] = with_dry(plugin, controls, refs[block], src, os.path.join(case_dir, f"dry-block{block}.wav"))
            settings = [(s, v) for s, v in controls.items()]
            # The module's own samples, without the dry signal, unless the case sets it.
            if h.DRY_LEVEL in plugin.by_symbol and h.DRY_LEVEL not in controls:
                settings.append((h.DRY_LEVEL, 0.0))
            runs = []
            if "f" in hosts:
                runs += [("lv2file", src, [])]
            if "m" in hosts:
                signals = [a for a in plugin.audio_in if is_signal(plugin, a)]
                only = os.path.join(case_dir, "signals.wav")
                input_file(signals, mods, only, RATE, samples)
                runs += [("lv2file -c", only, [f"{k}:{a['symbol']}" for k, a in enumerate(signals, 1)])]
            for label, source, connections in runs:
                for block in LV2FILE_BLOCKS:
                    got = os.path.join(case_dir, f"{label.replace(' ', '')}-b{block}.wav")
                    cmd = ["lv2file", "--ignore-clipping", "-b", str(block), "-i", source, "-o", got]
                    for c in connections:
                        cmd += ["-c", c]
                    for s, v in settings:
                        cmd += ["-p", f"{s}:{typed(v)}"]
                    rc, out, err = h.run(cmd + [h.uri(deliverable)], env)
                    if rc != 0:
                        faults.append(f"{tag}: {label} -b {block} failed ({rc}): {(out + err).strip()[-400:]}")
                        continue
                    compare(got, refs[block], f"{tag}: {label} -b {block} / modhost --block {block}", faults)
            if "a" in hosts:
                got = os.path.join(case_dir, "lv2apply.wav")
                cmd = ["lv2apply", "-i", src, "-o", got]
                for s, v in settings:
                    cmd += ["-c", s, typed(v)]
                rc, out, err = h.run(cmd + [h.uri(deliverable)], env)
                if rc != 0:
                    faults.append(f"{tag}: lv2apply failed ({rc}): {(out + err).strip()[-400:]}")
                else:
                    compare(got, refs[DEFAULT_BLOCK], f"{tag}: lv2apply (blocks of 1) / modhost --block 64", faults)
    return h.report(faults)


if __name__ == "__main__":
    sys.exit(main())
