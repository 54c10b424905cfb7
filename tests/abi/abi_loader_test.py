#!/usr/bin/env python3
"""The loader test under Wine: `abi_loader.exe selftest` (its own checks catch planted
faults), `abi_loader.exe check` over fixture DLLs with a planted fault each (FIXTURES: each
fault reported, the sound fixture passed) and over every DLL, then each case of CASES rendered by
`abi_loader.exe render` (through the records only) and by `modhost.exe render` (the same
DLLs, the same inputs), the two compared bit for bit, samples and event logs. Fails when
a program fails, when a render differs anywhere, or when a DLL is rendered by no case.

Wine runs in one fresh prefix with its server started once (wine_compare.Wine).
"""
import argparse
import array
import json
import os
import shutil
import subprocess
import sys
import struct
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
from wine_compare import Wine, verdict  # noqa: E402

TIMEOUT_S = 300

# Each case: modules in order (name, deliverable, pin values as `modhost render --pin` takes
# them), link wires, and the render's set-up. Every case has a streaming input and, where the
# module has lists, a list change inside a block; lengths end inside a block. The
# multi-oscillators are fed by osc_link along a wire; their link pin is "none" for modhost,
# so that no table provider of modhost's own fills the shared tables before osc_link does
# (the loader has none): in both hosts osc_link's code fills them.
CASES = [
    {"name": "vol_add", "rate": 44100, "block": 100, "samples": 4000,
     "modules": [("m", "vol_add", {"Signal_In": "noise:5:3", "Level: 10=100%": "7@0,noise:4:9@0.01,3@0.03",
                                   "Add": "1", "Volume Mode": "Linear@0,Analogue@0.0402"})]},
    {"name": "audio_osc_a", "samples": 4000,
     "modules": [("osc", "audio_osc_a", {"Active": "ON", "Waveform A": "Saw", "Waveform B": "5",
                                          "Pitch": "5@0,noise:8:6@0.06", "Phase/Mix/Width/Depth +/-10": "noise:5:2",
                                          "Sync": "0@0,noise:10:8@0.03", "Wave Mode": "Single@0,Dual Width A-B@0.0402"})]},
    {"name": "multi_osc4", "samples": 4000,
     "modules": [("link", "osc_link", {}),
                 ("osc", "multi_osc4", {"Active": "ON", "# Active Waves": "4", "Waveform 1": "Saw",
                                        "Waveform 2": "Pulse:Saw", "Waveform 3": "Triangle", "Waveform 4": "Cluster1",
                                        "Level 2": "7", "Level 3": "5", "Level 4": "3", "Analogue Drift Depth": "4",
                                        "Root Pitch": "5@0,noise:2:5@0.05", "Phase/PW 2": "noise:5:3",
                                        "Limit Freq System": "A@0,B@0.0302", "ZR_Osc_Link": "none"})],
     "wires": [("link:ZR_Osc_Link", "osc:ZR_Osc_Link")]},
    {"name": "multi_osc_out8", "samples": 4000,
     "modules": [("link", "osc_link", {}),
                 ("osc", "multi_osc_out8", {"Active": "ON", "# Active Waves": "8", "Waveform 2": "Saw",
                                            "Waveform 3": "Ramp", "Waveform 4": "Square", "Waveform 5": "Triangle",
                                            "Waveform 6": "Peak", "Waveform 7": "Octava", "Waveform 8": "Cluster2",
                                            "Level 2": "9", "Level 5": "4", "Level 8": "2", "Tuning 3": "noise:20:4",
                                            "Sync": "0@0,noise:10:12@0.02", "Pitch/Tuning Mod Accuracy": "High@0,Low@0.0452",
                                            "ZR_Osc_Link": "none"})],
     "wires": [("link:ZR_Osc_Link", "osc:ZR_Osc_Link")]},
    {"name": "spectral_osc8", "samples": 4000,
     "modules": [("osc", "spectral_osc8", {"Active": "ON", "Pitch": "5.5", "Level 1": "5", "Level 2": "noise:3:7",
                                            "Level 3": "2", "Level 5": "1", "Level 8": "0.5", "Sync": "noise:10:11",
                                            "Sound Quality": "Normal@0,High@0.0502", "Active Harmonics": "8@0,4@0.07"})]},
    {"name": "big_delay", "samples": 4000,
     "modules": [("delay", "big_delay", {"Active": "ON", "Time Mode": "Time(ms)", "Audio_In": "noise:8:3",
                                         "Delay_Time": "5", "Fbk +/-10": "6", "Damping 0-10": "noise:3:5",
                                         "Mode": "Modulated Time@0,Static Time@0.0502"})]},
    {"name": "line_drop", "samples": 6000,
     "modules": [("drop", "line_drop", {"In": "noise:5:2", "Active Time(s)": "0.02", "Drop Out Time(s)": "0.015",
                                        "Drop Out Level (10=100%)": "1@0,noise:2:4@0.06", "Fade Time(s)": "0.004"})]},
]


# Fixture DLLs (tests/validate/faulty/) and what the check must say of each: None, that it
# passes; else a text its fault lines hold.
FIXTURES = {
    "sound": None,
    "overrun": "outside its stretch",         # one sample past every stretch
    "pin_gap": "pin properties of pin 4 (of 3) returned 1",  # a pin after the table's end
}


def check_fixtures(loader, paths, work, env):
    """-> faults: a fixture passed or failed other than FIXTURES says."""
    status, text = run(["wine", loader, "check"] + paths, work, env)
    faults = []
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0]
        lines = [line for line in text.splitlines() if line.startswith(f"FAIL {path}: ")]
        expected = FIXTURES[name]
        if expected is None and lines:
            faults.append(f"the sound fixture fails the check: {lines[0]}")
        elif expected is not None and not any(expected in line for line in lines):
            faults.append(f"the check misses the planted fault of {name} ('{expected}'): " +
                          (" | ".join(lines) or "it passes"))
        else:
            print(f"fixture {name}: " + (lines[0] if lines else "passes"))
    if status not in (0, 1):
        faults.append(f"abi_loader.exe check on the fixtures exited with status {status}: {text}")
    return faults


def patch_of(case):
    """The case as a patch file modhost reads."""
    return {"rate": case.get("rate", 48000), "block": case.get("block", 64), "samples": case["samples"],
            "modules": {name: {"library": lib, "pins": pins} for name, lib, pins in case["modules"]},
            "wires": [{"from": a, "to": b} for a, b in case.get("wires", [])]}


def loader_arguments(case, dll):
    """The case as `abi_loader.exe render` arguments; `dll` maps a deliverable to its path."""
    args = ["--rate", str(case.get("rate", 48000)), "--block", str(case.get("block", 64)),
            "--samples", str(case["samples"])]
    for name, lib, pins in case["modules"]:
        args += ["--module", f"{name}={dll[lib]}"]
    for a, b in case.get("wires", []):
        args += ["--wire", a, b]
    for name, _, pins in case["modules"]:
        args += [x for pin, value in pins.items() if value != "none" for x in ("--pin", f"{name}:{pin}={value}")]
    return args


def run(command, cwd, env):
    """-> (exit status, output text)."""
    try:
        r = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        return None, f"timed out after {TIMEOUT_S} s: {command}"
    return r.returncode, (r.stdout + r.stderr).decode(errors="replace").replace("\r\n", "\n").strip()


def compare(name, loader_base, modhost_base, outputs):
    """-> faults: every sample identical to the bit, and the event logs line for line."""
    faults = []
    words = []
    for base in (loader_base, modhost_base):
        with open(base + ".f32", "rb") as f:
            words.append(array.array("I", f.read()))  # the bits of each float (little-endian host)
    a, b = words
    if len(a) != len(b):
        faults.append(f"{name}: {len(a)} samples from the loader, {len(b)} from modhost.exe")
    n = min(len(a), len(b))
    differ = [i for i in range(n) if a[i] != b[i]]
    if differ:
        i = differ[0]
        x, y = (struct.unpack("<f", struct.pack("<I", w[i]))[0] for w in words)
        faults.append(f"{name}: {len(differ)} samples differ, the first at frame {i // outputs}, output "
                      f"{i % outputs}: {x!r} (loader) and {y!r} (modhost.exe)")
    events = []
    for base in (loader_base, modhost_base):
        with open(base + ".jsonl", "rb") as f:
            events.append(f.read().replace(b"\r\n", b"\n").decode().splitlines())
    for k, (x, y) in enumerate(zip(*events), start=1):
        if x != y:
            faults.append(f"{name}: event line {k} differs:\n  loader:      {x}\n  modhost.exe: {y}")
            break
    else:
        if len(events[0]) != len(events[1]):
            faults.append(f"{name}: {len(events[0])} event lines from the loader, {len(events[1])} from modhost.exe")
    print(f"{name}: {n} samples, {len(differ)} differ; {len(events[0])} events")
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--loader", required=True)
    ap.add_argument("--win-modhost", required=True)
    ap.add_argument("--libraries", required=True, help="comma-separated DLL paths")
    ap.add_argument("--fixtures", required=True, help="comma-separated fixture DLL paths")
    ap.add_argument("--work-dir", required=True)
    a = ap.parse_args()

    shutil.rmtree(a.work_dir, ignore_errors=True)
    os.makedirs(a.work_dir)
    work = os.path.abspath(a.work_dir)
    # Relative paths: a Unix absolute path given to a Windows program is read on its current drive.
    rel = lambda path: os.path.relpath(os.path.abspath(path), work)  # noqa: E731
    loader, modhost = rel(a.loader), rel(a.win_modhost)
    libraries = [p for p in a.libraries.split(",") if p]
    dll = {os.path.splitext(os.path.basename(p))[0]: rel(p) for p in libraries}

    faults = [f"{d}.dll is rendered by no case" for d in dll
              if not any(lib == d for case in CASES for _, lib, _ in case["modules"])]
    with tempfile.TemporaryDirectory(prefix="zr-abi-") as root, Wine(root) as wine:
        faults.extend(check_fixtures(loader, [rel(p) for p in a.fixtures.split(",") if p], work, wine.env))
        for command in (["selftest"], ["check"] + list(dll.values())):
            status, text = run(["wine", loader] + command, work, wine.env)
            print(text)
            if status != 0:
                faults.append(f"abi_loader.exe {command[0]} exited with status {status}")
        for case in CASES:
            name = case["name"]
            with open(os.path.join(work, name + ".json"), "w") as f:
                json.dump(patch_of(case), f, indent=1)
            status, text = run(["wine", loader, "render"] + loader_arguments(case, dll) +
                               ["--out", name + ".loader.f32", "--events", name + ".loader.jsonl"], work, wine.env)
            if status != 0:
                faults.append(f"{name}: abi_loader.exe render exited with status {status}: {text}")
            status_m, text_m = run(["wine", modhost, "render", name + ".json", "--out", name + ".modhost.f32",
                                    "--events", name + ".modhost.jsonl"], work, wine.env)
            if status_m != 0:
                faults.append(f"{name}: modhost.exe render exited with status {status_m}: {text_m}")
            if status == 0 and status_m == 0:
                # The loader's one line: "outputs N", the channels of its .f32 file.
                outputs = int(text.split()[-1])
                faults.extend(compare(name, os.path.join(work, name + ".loader"),
                                      os.path.join(work, name + ".modhost"), outputs))
    return verdict(faults, f"{len(dll)} DLLs checked, {len(CASES)} renders compared")


if __name__ == "__main__":
    sys.exit(main())
