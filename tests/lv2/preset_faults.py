#!/usr/bin/python3
"""The presets' reader (zr_lv2_presets) on plug-in files made for the case: a preset holds every
control a preset may set, the ones it names at its values and the others at the plug-in's
defaults (big_delay's Active on, its dry level at full), never the keyboard's controls or
spectral_osc8's Sound Quality; and each fault is refused with one line naming the preset and
the control, the build stopped.

    preset_faults.py ZR_LV2_PRESETS LIBRARY_DIR WORKDIR"""

import json
import os
import re
import shutil
import subprocess
import sys

# (deliverable, settings, what the refusal says)
FAULTS = [
    ("audio_osc_a", {"Wavefrom A": "Saw"}, "sets 'Wavefrom A', which the plug-in does not have"),
    ("audio_osc_a", {"Gate": "ON"}, "sets 'Gate': the keyboard's"),
    ("audio_osc_a", {"Sync": "1"}, "sets 'Sync': a signal input"),
    ("spectral_osc8", {"Sound Quality": "High"}, "sets 'Sound Quality': shared by every instance"),
    ("audio_osc_a", {"Pitch": "sine:1:1"}, "gives 'Pitch' a value that moves"),
    ("audio_osc_a", {"Pitch": "4@0,5@1"}, "gives 'Pitch' a value that moves"),
    ("audio_osc_a", {"Waveform A": "Sawtooth"}, "Waveform A"),
    ("line_drop", {"Drop Out Level (10=100%)": "7"}, "gives 'Drop Out Level (10=100%)' 7, outside its range"),
    ("big_delay", {"Dry Level": "11"}, "gives 'Dry Level' 11, outside its range"),
    ("big_delay", {"Dry Level": "loud"}, "gives 'Dry Level' no number"),
]


def preset_file(folder, deliverable, presets):
    os.makedirs(folder)
    path = os.path.join(folder, f"{deliverable}.lv2.json")
    with open(path, "w") as f:
        json.dump({"name": "ZR Test", "presets": presets}, f)
    return path


def run(tool, libraries, folder, path):
    p = subprocess.run([tool, os.path.join(folder, "bundle"), os.path.join(folder, "presets.list"), libraries, path],
                       capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout + p.stderr


def values(ttl):
    return {m.group(1): float(m.group(2)) for m in re.finditer(r'lv2:symbol "([^"]+)" ; pset:value ([-0-9.e]+)', ttl)}


def main():
    tool, libraries, workdir = sys.argv[1:4]
    shutil.rmtree(workdir, ignore_errors=True)
    faults = []
    for k, (deliverable, settings, says) in enumerate(FAULTS):
        folder = os.path.join(workdir, f"fault{k}")
        rc, out = run(tool, libraries, folder,
                      preset_file(folder, deliverable, [{"label": "Bad One", "settings": settings}]))
        ok = rc == 1 and f"{deliverable}: the preset 'Bad One'" in out and says in out and len(out.splitlines()) == 1
        print(f"{'ok' if ok else 'WRONG'}: {settings}: exit {rc}: {out.strip()}")
        if not ok:
            faults.append(f"{deliverable} {settings}: exit {rc}, {out.strip()!r}, not a refusal saying {says!r}")
    # Two labels that make one URI.
    folder = os.path.join(workdir, "same-uri")
    rc, out = run(tool, libraries, folder, preset_file(folder, "vol_add", [{"label": "Half Level", "settings": {}},
                                                                             {"label": "half level!", "settings": {}}]))
    if rc != 1 or "the same URI" not in out:
        faults.append(f"two labels of one URI: exit {rc}, {out.strip()!r}")
    # What a good preset holds.
    folder = os.path.join(workdir, "good")
    for deliverable, settings, want, absent in [
            ("big_delay", {"Delay_Time": "0.25", "Time Mode": "Time(ms)"},
             {"delay_time": 0.25, "time_mode": 1, "active": 1, "dry_level": 10, "fbk_10": 0}, []),
            ("spectral_osc8", {"Level 2": "2.5", "Active": "ON"}, {"level_2": 2.5, "active": 1, "level_1": 0},
             ["sound_quality", "gate", "bend_range", "midi_channel"])]:
        where = os.path.join(folder, deliverable)
        rc, out = run(tool, libraries, where, preset_file(where, deliverable, [{"label": "Good One", "settings": settings}]))
        ttl = open(os.path.join(where, "bundle", f"{deliverable}-presets.ttl")).read() if rc == 0 else ""
        got = values(ttl)
        wrong = {s: got.get(s) for s, v in want.items() if got.get(s) != v}
        there = [s for s in absent if s in got]
        print(f"{deliverable} {settings}: exit {rc}, {len(got)} values; {out.strip()}")
        if rc != 0 or wrong or there or out.strip() != "presets: 1 presets of 1 plug-ins":
            faults.append(f"{deliverable}: exit {rc}, values wrong {wrong}, present {there}: {out.strip()}")
    for f in faults:
        print("FAIL:", f)
    print("PASS" if not faults else f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
