#!/usr/bin/python3
"""Ardour 7 headless with all seven plug-ins in one session (ardour_session.lua): created,
controls set, processed, saved, then reopened by a second ardour7-lua process that finds the
plug-ins and the values. The saved session must hold every plug-in by its URI and the values
set under their port symbols.

Then audio_osc_a played as an instrument: a MIDI track with the plug-in, one of the bundle's
presets loaded and Gate on, a MIDI region of three notes, the track exported. In each note's
time the spectrum's peak must lie at the note's frequency (within a tenth of a semitone), and
before, between and after the notes the export must be silent.

Last, the effects as inserts: an audio track playing a region of a tone (half a second of
440 Hz), with vol_add, line_drop and big_delay inserted on it at their defaults, exported.
The export must hold the tone unchanged, sample for sample, for the first second (vol_add at
100 %, line_drop in its active time, big_delay's dry signal at full level and no echo yet), and
from then on the tone and its echo a second later (big_delay's default Delay_Time, read
interpolated: within 1e-4).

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
KEYS_PRESET = "Soft Triangle"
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
# The inserts' tone: where it sounds in its file, the file's length and the export's; Ardour 7
# counts audio time in superclock ticks, 282240000 a second.
TONE_SECONDS = (0.25, 0.75)
TONE_FILE_SECONDS = 2.5
ECHO_SAMPLES = RATE  # big_delay's default Delay_Time: 1.000 s
ECHO_TOLERANCE = 1e-4
SUPERCLOCK_PER_SAMPLE = 282240000 // RATE


def add_region(session, name, track, source, region):
    """A source and a region of it on `track`, written into the saved session."""
    path = os.path.join(session, name + ".ardour")
    state = open(path).read()
    state = state.replace("<Sources/>", f"<Sources>{source}</Sources>", 1)
    state, n = re.subn(rf'(<Playlist [^>]*name="{track}"[^>]*)/>', lambda m: m.group(1) + ">" + region + "</Playlist>",
                       state, count=1)
    if n != 1:
        raise RuntimeError(f"the saved session has no empty playlist for the track {track}")
    open(path, "w").write(state)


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
    origin = os.path.relpath(os.path.join(folder, "notes.mid"), session)
    source = f'<Source name="notes.mid" type="midi" flags="" id="900001" natural-position="b0" origin="{origin}"/>'
    length = round(max(end for _, end, _ in NOTES) * 2 * ARDOUR_TICKS_PER_BEAT)
    region = (f'<Region name="notes" muted="0" opaque="1" locked="0" automatic="0" whole-file="1" import="0" '
              f'external="0" hidden="0" position-locked="0" start="b0" length="b{length}@b0" sync-position="b0" '
              f'layering-index="0" id="900002" type="midi" source-0="900001" master-source-0="900001"/>')
    add_region(session, name, "keys", source, region)


def tone():
    """The inserts' test signal: silence, half a second of 440 Hz at half scale, silence."""
    x = np.zeros(int(TONE_FILE_SECONDS * RATE), np.float32)
    start, stop = (int(t * RATE) for t in TONE_SECONDS)
    x[start:stop] = (0.5 * np.sin(2 * np.pi * 440.0 * np.arange(stop - start) / RATE)).astype(np.float32)
    return x


def write_tone_region(session, name):
    """The tone as a WAV in the session's audio folder and a region of all of it on the track
    "tone", its fades off (Ardour records a region with them on)."""
    folder = glob.glob(os.path.join(session, "interchange", "*", "audiofiles"))[0]
    sf.write(os.path.join(folder, "tone.wav"), tone(), RATE, subtype="FLOAT")
    length = int(TONE_FILE_SECONDS * RATE) * SUPERCLOCK_PER_SAMPLE
    source = ('<Source name="tone.wav" type="audio" flags="" id="900101" natural-position="a0" channel="0" '
              'origin="" gain="1"/>')
    region = (f'<Region name="tone" muted="0" opaque="1" locked="0" automatic="0" whole-file="1" import="0" '
              f'external="0" hidden="0" position-locked="0" start="a0" length="a{length}@a0" sync-position="a0" '
              f'layering-index="0" envelope-active="0" default-fade-in="0" default-fade-out="0" fade-in-active="0" '
              f'fade-out-active="0" scale-amplitude="1" id="900102" type="audio" source-0="900101" '
              f'master-source-0="900101" channels="1"/>')
    add_region(session, name, "tone", source, region)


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


def play(workdir, env, what, phases, write, faults):
    """Runs a session's phases (ardour7-lua), `write` between the first and the second, the
    second exporting into WORKDIR/export-WHAT; returns the export's path, or None."""
    session = os.path.join(workdir, what)
    export = os.path.join(workdir, f"export-{what}")
    os.makedirs(export)
    presets = os.path.join(env["HOME"], ".config", "ardour7", "export")
    os.makedirs(presets, exist_ok=True)
    with open(os.path.join(presets, "zr-float.preset"), "w") as f:
        f.write(EXPORT_PRESET.format(id=EXPORT_PRESET_ID, folder=export))
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")
    (create, create_args), (exporting, export_args) = phases
    for phase, extra in ((create, create_args), (exporting, [EXPORT_PRESET_ID, export] + export_args)):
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
            if not (phase == exporting and -64 < rc < 0):
                break
        if rc != 0 or f"PASS {phase}" not in out:
            lines = [line for line in out.splitlines() if re.match(r"^(Error|CHECK|\[ERROR\])", line)]
            faults.append(f"{phase} failed (exit {rc}): " + "\n".join(lines[-8:]) + err[-400:])
            return None
        if phase == create:
            write(session, "zr")
    wavs = glob.glob(os.path.join(export, "*.wav"))
    if len(wavs) != 1:
        faults.append(f"the export wrote {wavs}")
        return None
    return wavs[0]


def keys(bundles, workdir, env, faults):
    """audio_osc_a as an instrument on a MIDI track, played from a region."""
    wav = play(workdir, env, "keys", [("keys-create", [KEYS_PRESET]),
                                      ("keys-play", [str(EXPORT_SECONDS), str(len(NOTES))])], write_region, faults)
    if wav is not None:
        check_export(wav, faults)


def inserts(bundles, workdir, env, faults):
    """The three effects inserted at their defaults on a track playing a tone."""
    wav = play(workdir, env, "inserts", [("inserts-create", []), ("inserts-play", [str(TONE_FILE_SECONDS)])],
               write_tone_region, faults)
    if wav is None:
        return
    x, rate = sf.read(wav, dtype="float32", always_2d=True)
    signal = tone()
    if rate != RATE or x.shape[0] < signal.size:
        faults.append(f"the inserts' export holds {x.shape} samples at {rate} Hz")
        return
    got = x[:signal.size, 0]
    echo = np.zeros_like(signal)
    echo[ECHO_SAMPLES:] = signal[:-ECHO_SAMPLES]
    before = got[:ECHO_SAMPLES] != signal[:ECHO_SAMPLES]
    after = float(np.abs(got[ECHO_SAMPLES:].astype(np.float64) - signal[ECHO_SAMPLES:] - echo[ECHO_SAMPLES:]).max())
    start, stop = (int(t * RATE) + ECHO_SAMPLES for t in TONE_SECONDS)
    heard = float(np.abs(got[start:stop]).max())
    print(f"  inserts: the first second {'equal to the tone' if not before.any() else 'CHANGED'} "
          f"({int(before.sum())} samples differ), then the tone and its echo within {after:.3g} "
          f"(echo peak {heard:.3f})")
    if before.any():
        k = int(np.argmax(before))
        faults.append(f"the inserts changed the tone: sample {k} is {got[k]}, not {signal[k]}")
    if after > ECHO_TOLERANCE or heard < 0.45:
        faults.append(f"no echo a second later: the export departs from the tone and its echo by {after:.3g}")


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
        inserts(bundles, workdir, env, faults)
    scan = os.path.join(workdir, "home", ".config", "ardour7", "plugin_metadata", "scan_log")
    if os.path.exists(scan):
        for line in open(scan):
            if "zr-modules" in line and 'scan-result="0"' not in line:
                faults.append("Ardour's scan refused: " + line.strip()[:300])
    return h.report(faults)


if __name__ == "__main__":
    sys.exit(main())
