"""What the real-host tests share: a clean environment for each host (a private HOME, the
bundle's folder and the system's LV2 vocabularies as the only LV2 path), running a tool with a
time limit, lv2info's view of a plug-in, and the verdict line."""

import os
import re
import subprocess
import tempfile

PROJECT = "urn:zr-modules"
PLUGINS = ["vol_add", "audio_osc_a", "multi_osc4", "multi_osc_out8", "spectral_osc8", "big_delay", "line_drop"]
INSTRUMENTS = ["audio_osc_a", "multi_osc4", "multi_osc_out8", "spectral_osc8"]
# The ports an instrument adds after its pins' ports: the keyboard's, no pin of the module.
KEYBOARD_PORTS = ("midi_in", "gate", "bend_range", "midi_channel")
# The port an effect with wet-only outputs adds last (big_delay): the dry signal's level.
DRY_LEVEL = "dry_level"
BRIDGE_PORTS = KEYBOARD_PORTS + (DRY_LEVEL,)


def uri(deliverable):
    return f"{PROJECT}:{deliverable}"


def clean_env(bundles, home, **extra):
    """No display, no dbus, no user JACK or LV2 folders: only what the test gives."""
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "LV2_PATH": f"{bundles}:/usr/lib/lv2", "LC_ALL": "C"}
    env.update(extra)
    return env


def run(cmd, env, timeout=60, cwd=None):
    """Runs a tool; returns (exit status, stdout, stderr). A hang counts as a failure."""
    try:
        p = subprocess.run(cmd, env=env, cwd=cwd, capture_output=True, text=True, timeout=timeout)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired as e:
        # What the tool wrote before the limit comes as bytes, even with text=True.
        def text(b):
            return b.decode(errors="replace") if isinstance(b, bytes) else (b or "")
        return -999, text(e.stdout), text(e.stderr) + f"\n(timed out after {timeout} s)"


# lv2info's lists of the plug-in (one item a line), by the key parse_lv2info files them under.
LISTS = {"Required Features": "required", "Optional Features": "optional", "Extension Data": "extension",
         "Presets": "presets"}


def parse_lv2info(text):
    """The plug-in's class, features, presets and ports as lv2info prints them."""
    info = {"class": None, "name": None, "ports": [], **{k: [] for k in LISTS.values()}}
    port = None
    key = None
    for line in text.splitlines():
        m = re.match(r"^\tPort (\d+):$", line)
        if m:
            port = {"index": int(m.group(1)), "types": [], "properties": [], "scale": {}}
            info["ports"].append(port)
            key = None
            continue
        if port is None:
            m = re.match(r"^\t(Class|Name|" + "|".join(LISTS) + r"):\s*(.*)$", line)
            if m:
                key = m.group(1)
                if key in ("Class", "Name"):
                    info[key.lower()] = m.group(2).strip()
                elif m.group(2).strip():
                    info[LISTS[key]].append(m.group(2).strip())
                continue
            m = re.match(r"^\t\s+(\S.*)$", line)
            if m and key in LISTS:
                info[LISTS[key]].append(m.group(1).strip())
            elif not line.startswith("\t\t"):
                key = None
            continue
        m = re.match(r"^\t\t(Type|Symbol|Name|Minimum|Maximum|Default|Properties|Scale Points|Designation):\s*(.*)$",
                     line)
        if m:
            key, value = m.group(1), m.group(2).strip()
            if key == "Type":
                port["types"].append(value.split("#")[-1])
            elif key == "Properties":
                port["properties"].append(value.split("#")[-1])
            elif key in ("Minimum", "Maximum", "Default"):
                port[key.lower()] = float(value)
            elif key == "Designation":
                port["designation"] = value.split("#")[-1]
            elif key != "Scale Points":
                port[key.lower()] = value
            continue
        m = re.match(r'^\t\t\t(-?\d+(?:\.\d+)?) = "(.*)"$', line)
        if m and key == "Scale Points":
            port["scale"][int(float(m.group(1)))] = m.group(2)
            continue
        m = re.match(r"^\t\t\s+(\S.*)$", line)
        if m and key in ("Type", "Properties"):
            port["types" if key == "Type" else "properties"].append(m.group(1).strip().split("#")[-1])
    return info


def is_list(port):
    """A list control (or a switch): its scale points are its entries, not a level's labels."""
    return "enumeration" in port["properties"] or "toggled" in port["properties"]


def kind_of(port):
    """'audio-in', 'audio-out', 'control', 'control-out' or 'midi-in'."""
    if "ControlPort" in port["types"]:
        return "control" if "InputPort" in port["types"] else "control-out"
    if "AtomPort" in port["types"]:
        return "midi-in"
    return "audio-in" if "InputPort" in port["types"] else "audio-out"


def lv2info(deliverable, bundles):
    """(exit status, parsed info, stderr) of lv2info for one plug-in."""
    with tempfile.TemporaryDirectory() as home:
        rc, out, err = run(["lv2info", uri(deliverable)], clean_env(bundles, home), timeout=30)
    return rc, parse_lv2info(out), err


def report(faults):
    """Prints each fault and the verdict; returns the test's exit status."""
    for f in faults:
        print("FAIL:", f)
    print("PASS" if not faults else f"{len(faults)} faults")
    return 1 if faults else 0


def symbol_of(text):
    """A text as a file name's part: runs of other characters than letters and digits as "_"."""
    return re.sub(r"[^A-Za-z0-9]+", "_", text).strip("_").lower()
