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
# multi-oscillators are fed by osc_link along a wire. (modhost's own table provider fills the
# shared tables before osc_link finds them, the loader has none and osc_link fills them: the
# same recipes, so the same tables to the bit.)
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
                                        "Limit Freq System": "A@0,B@0.0302"})],
     "wires": [("link:ZR_Osc_Link", "osc:ZR_Osc_Link")]},
    {"name": "multi_osc_out8", "samples": 4000,
     "modules": [("link", "osc_link", {}),
                 ("osc", "multi_osc_out8", {"Active": "ON", "# Active Waves": "8", "Waveform 2": "Saw",
                                            "Waveform 3": "Ramp", "Waveform 4": "Square", "Waveform 5": "Triangle",
                                            "Waveform 6": "Peak", "Waveform 7": "Octava", "Waveform 8": "Cluster2",
                                            "Level 2": "9", "Level 5": "4", "Level 8": "2", "Tuning 3": "noise:20:4",
                                            "Sync": "0@0,noise:10:12@0.02", "Pitch/Tuning Mod Accuracy": "High@0,Low@0.0452"})],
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
    "overrun": "outside the call's samples",  # one sample past every stretch
    "pin_gap": "pin properties of pin 4 (of 3) returned 1",  # a pin after the table's end
}


def check_fixtures(loader, paths, work, env, fixtures=FIXTURES, program="abi_loader.exe"):
    """-> faults: a fixture passed or failed other than `fixtures` says."""
    status, text = run(["wine", loader, "check"] + paths, work, env)
    faults = []
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0]
        lines = [line for line in text.splitlines() if line.startswith(f"FAIL {path}: ")]
        expected = fixtures[name]
        if expected is None and lines:
            faults.append(f"the sound fixture fails the check: {lines[0]}")
        elif expected is not None and not any(expected in line for line in lines):
            faults.append(f"the check misses the planted fault of {name} ('{expected}'): " +
                          (" | ".join(lines) or "it passes"))
        else:
            print(f"fixture {name}: " + (lines[0] if lines else "passes"))
    if status not in (0, 1):
        faults.append(f"{program} check on the fixtures exited with status {status}: {text}")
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
        args += [x for pin, value in pins.items() for x in ("--pin", f"{name}:{pin}={value}")]
    return args


def run(command, cwd, env):
    """-> (exit status, output text)."""
    try:
        r = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        return None, f"timed out after {TIMEOUT_S} s: {command}"
    return r.returncode, (r.stdout + r.stderr).decode(errors="replace").replace("\r\n", "\n").strip()


def compare(name, loader_base, modhost_base, outputs, other="modhost.exe"):
    """-> faults: every sample identical to the bit, and the event logs line for line (`other`
    names the modhost the loader is compared with)."""
    faults = []
    words = []
    for base in (loader_base, modhost_base):
        with open(base + ".f32", "rb") as f:
            words.append(array.array("I", f.read()))  # the bits of each float (little-endian host)
    a, b = words
    if len(a) != len(b):
        faults.append(f"{name}: {len(a)} samples from the loader, {len(b)} from {other}")
    n = min(len(a), len(b))
    differ = [i for i in range(n) if a[i] != b[i]]
    if differ:
        i = differ[0]
        x, y = (struct.unpack("<f", struct.pack("<I", w[i]))[0] for w in words)
        faults.append(f"{name}: {len(differ)} samples differ, the first at frame {i // outputs}, output "
                      f"{i % outputs}: {x!r} (loader) and {y!r} ({other})")
    events = []
    for base in (loader_base, modhost_base):
        with open(base + ".jsonl", "rb") as f:
            events.append(f.read().replace(b"\r\n", b"\n").decode().splitlines())
    for k, (x, y) in enumerate(zip(*events), start=1):
        if x != y:
            faults.append(f"{name}: event line {k} differs:\n  loader: {x}\n  {other}: {y}")
            break
    else:
        if len(events[0]) != len(events[1]):
            faults.append(f"{name}: {len(events[0])} event lines from the loader, {len(events[1])} from {other}")
    print(f"{name}: {n} samples, {len(differ)} differ; {len(events[0])} events")
    return faults


def check_and_render(loader, program, libraries, fixtures, expected, cases, modhost, other, work, env):
    """The loader's self-test, its check of the fixtures (each as `expected` says) and of every
    library (`libraries`: deliverable -> path), then each case rendered by the loader and by
    `modhost` (a command that takes `render NAME.json --out ... --events ...`, called `other`),
    the two compared. Paths are relative to `work`, where everything runs. -> faults."""
    faults = check_fixtures(loader, fixtures, work, env, expected, program)
    for command in (["selftest"], ["check"] + list(libraries.values())):
        status, text = run(["wine", loader] + command, work, env)
        print(text)
        if status != 0:
            faults.append(f"{program} {command[0]} exited with status {status}")
    for case in cases:
        name = case["name"]
        with open(os.path.join(work, name + ".json"), "w") as f:
            json.dump(patch_of(case), f, indent=1)
        status, text = run(["wine", loader, "render"] + loader_arguments(case, libraries) +
                           ["--out", name + ".loader.f32", "--events", name + ".loader.jsonl"], work, env)
        if status != 0:
            faults.append(f"{name}: {program} render exited with status {status}: {text}")
        status_m, text_m = run(modhost + ["render", name + ".json", "--out", name + ".modhost.f32",
                                          "--events", name + ".modhost.jsonl"], work, env)
        if status_m != 0:
            faults.append(f"{name}: {other} render exited with status {status_m}: {text_m}")
        if status == 0 and status_m == 0:
            # The loader's one line: "outputs N", the channels of its .f32 file.
            outputs = int(text.split()[-1])
            faults.extend(compare(name, os.path.join(work, name + ".loader"),
                                  os.path.join(work, name + ".modhost"), outputs, other))
    return faults


def loader_test(a, cases, fixtures, program, kind, arch, modhost, other):
    """The whole test from parsed arguments (`a.loader`, `a.libraries`, `a.fixtures`,
    `a.work_dir`): a fresh work folder, one fresh Wine prefix of `arch`, every library (of
    `kind`, its extension) rendered by some case, then check_and_render; `modhost` makes the
    other side's command from a function that makes a path relative to the work folder.
    -> the exit status."""
    shutil.rmtree(a.work_dir, ignore_errors=True)
    os.makedirs(a.work_dir)
    work = os.path.abspath(a.work_dir)
    # Relative paths: a Unix absolute path given to a Windows program is read on its current drive.
    rel = lambda path: os.path.relpath(os.path.abspath(path), work)  # noqa: E731
    libraries = {os.path.splitext(os.path.basename(p))[0]: rel(p) for p in a.libraries.split(",") if p}
    faults = [f"{d}.{kind} is rendered by no case" for d in libraries
              if not any(lib == d for case in cases for _, lib, _ in case["modules"])]
    with tempfile.TemporaryDirectory(prefix="zr-abi-") as root, Wine(root, arch) as wine:
        faults.extend(check_and_render(rel(a.loader), program, libraries, [rel(p) for p in a.fixtures.split(",") if p],
                                       fixtures, cases, modhost(rel), other, work, wine.env))
    return verdict(faults, f"{len(libraries)} libraries checked, {len(cases)} renders compared")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--loader", required=True)
    ap.add_argument("--win-modhost", required=True)
    ap.add_argument("--libraries", required=True, help="comma-separated DLL paths")
    ap.add_argument("--fixtures", required=True, help="comma-separated fixture DLL paths")
    ap.add_argument("--work-dir", required=True)
    a = ap.parse_args()
    return loader_test(a, CASES, FIXTURES, "abi_loader.exe", "dll", "win32",
                       lambda rel: ["wine", rel(a.win_modhost)], "modhost.exe")


if __name__ == "__main__":
    sys.exit(main())
