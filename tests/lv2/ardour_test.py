#!/usr/bin/python3
"""Ardour 7 headless with all seven plug-ins in one session (ardour_session.lua): created,
controls set, processed, saved, then reopened by a second ardour7-lua process that finds the
plug-ins and the values. The saved session must hold every plug-in by its URI and the values
set under their port symbols.

Then audio_osc_a played as an instrument: a MIDI track with the plug-in, one of the bundle's
presets loaded and Gate on, a MIDI region of three notes, the track exported. In each note's
time the spectrum's peak must lie at the note's frequency (within a tenth of a semitone), and
before, between and after the notes the export must be silent.

    ardour_test.py BUNDLE_PARENT WORKDIR"""

import glob
import math
import os
import re
import shutil
import sys
import time

import mido
import numpy as np
import soundfile as sf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lv2hosts as h  # noqa: E402

# What the session file must hold: values by port symbol (Ardour stores them so).
SAVED = {
    "vol_add": {"level_10_100": 5},
    "audio_osc_a": {"active": 1, "waveform_a": 1},
    "multi_osc4": {"active": 1},
    "multi_osc_out8": {"active": 1},
    "spectral_osc8": {"active": 1, "level_1": 5},
    "big_delay": {"active": 1, "time_mode": 2, "delay_time": 500},
    "line_drop": {"drop_out_level_10_100": 2.5, "active_time_s": 30},
}


# The keyboard test: the preset (a triangle switched on; it leaves Pitch at its 5 V, so a note
# sounds at concert pitch), the notes (start and end in beats, key) and the export's length. A
# new session plays at 120 beats per minute: a beat is half a second.
KEYS_PRESET = "vol_add_vibrato: osc"
NOTES = [(0.5, 1.5, 69), (2.0, 3.0, 72), (3.5, 4.5, 64)]
SECONDS_PER_BEAT = 0.5
EXPORT_SECONDS = 2.5
RATE = 48000
# Ardour's own 32-bit float WAV format without dither, in an export preset of the test's.
EXPORT_PRESET_ID = "6f1d7f0e-2b8c-4d36-9a51-7d1e0c2a3b45"
EXPORT_PRESET = """<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="{id}" name="ZR float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path="{folder}"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
"""
ARDOUR_TICKS_PER_BEAT = 1920
EXPORT_ATTEMPTS = 4


def write_region(session, name):
    """The notes as a Standard MIDI File in the session's MIDI folder, and a region of it on the
    track "keys" written into the saved session (what Ardour's own import would write)."""
    smf = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    smf.tracks.append(track)
    events = sorted([(start, "note_on", key) for start, _, key in NOTES] + [(end, "note_off", key) for _, end, key in NOTES])
    now = 0
    for beat, kind, key in events:
        at = round(beat * smf.ticks_per_beat)
        track.append(mido.Message(kind, note=key, velocity=100 if kind == "note_on" else 0, time=at - now))
        now = at
    folder = glob.glob(os.path.join(session, "interchange", "*", "midifiles"))[0]
    smf.save(os.path.join(folder, "notes.mid"))
    path = os.path.join(session, name + ".ardour")
    state = open(path).read()
    origin = os.path.relpath(os.path.join(folder, "notes.mid"), session)
    source = f'<Source name="notes.mid" type="midi" flags="" id="900001" natural-position="b0" origin="{origin}"/>'
    length = round(max(end for _, end, _ in NOTES) * 2 * ARDOUR_TICKS_PER_BEAT)
    region = (f'<Region name="notes" muted="0" opaque="1" locked="0" automatic="0" whole-file="1" import="0" '
              f'external="0" hidden="0" position-locked="0" start="b0" length="b{length}@b0" sync-position="b0" '
              f'layering-index="0" id="900002" type="midi" source-0="900001" master-source-0="900001"/>')
    state = state.replace("<Sources/>", f"<Sources>{source}</Sources>", 1)
    state, n = re.subn(r'(<Playlist [^>]*name="keys"[^>]*)/>', lambda m: m.group(1) + ">" + region + "</Playlist>",
                       state, count=1)
    if n != 1:
        raise RuntimeError("the saved session has no empty playlist for the track keys")
    open(path, "w").write(state)


def peak_hz(x):
    """The strongest frequency of x, between FFT bins by a parabola through the log spectrum."""
    size = 1 << 20
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), size)) + 1e-30
    k = int(np.argmax(spectrum[1:-1])) + 1
    a, b, c = np.log(spectrum[k - 1:k + 2])
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * RATE / size


def check_export(path, faults):
    x, rate = sf.read(path, dtype="float64", always_2d=True)
    if rate != RATE or x.shape[0] < EXPORT_SECONDS * RATE * 0.99:
        faults.append(f"the export holds {x.shape} samples at {rate} Hz")
        return
    mono = x[:, 0]
    spans = [(start * SECONDS_PER_BEAT, end * SECONDS_PER_BEAT, key) for start, end, key in NOTES]
    for start, end, key in spans:
        want = 440.0 * 2 ** ((key - 69) / 12)
        inner = mono[int((start + 0.05) * RATE):int((end - 0.05) * RATE)]
        got = peak_hz(inner)
        cents = 1200 * math.log2(got / want)
        print(f"  note {key} at {start:.2f}..{end:.2f} s: peak {got:.2f} Hz, {cents:+.2f} cents, "
              f"level {np.abs(inner).max():.3g}")
        if abs(cents) > 10 or np.abs(inner).max() < 0.1:
            faults.append(f"note {key}: the peak lies at {got:.2f} Hz, not {want:.2f} Hz (or too quiet)")
    # Silence outside the notes, once each note's 2 ms fade is over.
    edges = [0.0] + [t for start, end, _ in spans for t in (start, end + 0.003)] + [EXPORT_SECONDS]
    loudest = 0.0
    for begin, stop in zip(edges[0::2], edges[1::2]):
        gap = np.abs(mono[int(begin * RATE):int(stop * RATE)])
        level = float(gap.max()) if gap.size else 0.0
        loudest = max(loudest, level)
        if level > 1e-6:
            faults.append(f"{begin:.3f}..{stop:.3f} s, where no key is held: level {level:.3g}")
    print(f"  outside the notes: level {loudest:.3g}")


def keys(bundles, workdir, env, faults):
    """audio_osc_a as an instrument on a MIDI track, played from a region."""
    session = os.path.join(workdir, "keys")
    export = os.path.join(workdir, "export")
    os.makedirs(export)
    presets = os.path.join(env["HOME"], ".config", "ardour7", "export")
    os.makedirs(presets, exist_ok=True)
    with open(os.path.join(presets, "zr-float.preset"), "w") as f:
        f.write(EXPORT_PRESET.format(id=EXPORT_PRESET_ID, folder=export))
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")
    phases = [("keys-create", [KEYS_PRESET]),
              ("keys-play", [EXPORT_PRESET_ID, export, str(EXPORT_SECONDS), str(len(NOTES))])]
    for phase, extra in phases:
        # Ardour 7.3's export now and then frees a buffer twice as it ends (in
        # ExportGraphBuilder::reset, with its own Reasonable Synth as often): a process that a
        # signal ends there is run again, up to EXPORT_ATTEMPTS times.
        for attempt in range(1, EXPORT_ATTEMPTS + 1):
            started = time.time()
            for stale in glob.glob(os.path.join(export, "*")):
                os.remove(stale)
            rc, out, err = h.run(["ardour7-lua", script, phase, session, "zr"] + extra, env, timeout=120)
            with open(os.path.join(workdir, f"{phase}.log"), "w") as f:
                f.write(out + err)
            print(f"ardour7-lua {phase}: exit {rc} in {time.time() - started:.1f} s")
            if not (phase == "keys-play" and -64 < rc < 0):
                break
        if rc != 0 or f"PASS {phase}" not in out:
            lines = [line for line in out.splitlines() if re.match(r"^(Error|CHECK|\[ERROR\])", line)]
            faults.append(f"{phase} failed (exit {rc}): " + "\n".join(lines[-8:]) + err[-400:])
            return
        if phase == "keys-create":
            write_region(session, "zr")
    wavs = glob.glob(os.path.join(export, "*.wav"))
    if len(wavs) != 1:
        faults.append(f"the export wrote {wavs}")
        return
    check_export(wavs[0], faults)


def main():
    bundles, workdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(os.path.join(workdir, "home"))
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")
    session = os.path.join(workdir, "session")  # must not exist yet
    env = h.clean_env(bundles, os.path.join(workdir, "home"))
    faults = []
    for phase in ("create", "verify"):
        started = time.time()
        rc, out, err = h.run(["ardour7-lua", script, phase, session, "zr"], env, timeout=120)
        with open(os.path.join(workdir, f"{phase}.log"), "w") as f:
            f.write(out + err)
        lines = [line for line in out.splitlines() if re.match(r"^(ok|meter|Error|CHECK|PASS|\[ERROR\])", line)]
        print(f"ardour7-lua {phase}: exit {rc} in {time.time() - started:.1f} s")
        for line in lines:
            if not line.startswith("ok"):
                print("  " + line)
        if rc != 0 or f"PASS {phase}" not in out:
            faults.append(f"{phase} failed (exit {rc}): " + "\n".join(lines[-8:]) + err[-400:])
            break
    saved = os.path.join(session, "zr.ardour")
    if not faults:
        text = open(saved).read()
        for deliverable, values in SAVED.items():
            # The plug-in's own processor element, up to its end.
            block = re.search(rf'<Processor [^>]*unique-id="{re.escape(h.uri(deliverable))}".*?</Processor>', text, re.S)
            if block is None:
                faults.append(f"the session does not name {h.uri(deliverable)}")
                continue
            for symbol, value in values.items():
                m = re.search(rf'<Port symbol="{symbol}" value="([^"]*)"/>', block.group(0))
                if m is None or abs(float(m.group(1)) - value) > 1e-6:
                    faults.append(f"{deliverable}: the session holds {symbol} = {m.group(1) if m else None}")
    if not faults:
        keys(bundles, workdir, env, faults)
    scan = os.path.join(workdir, "home", ".config", "ardour7", "plugin_metadata", "scan_log")
    if os.path.exists(scan):
        for line in open(scan):
            if "zr-modules" in line and 'scan-result="0"' not in line:
                faults.append("Ardour's scan refused: " + line.strip()[:300])
    return h.report(faults)


if __name__ == "__main__":
    sys.exit(main())
