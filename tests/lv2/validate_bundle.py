#!/usr/bin/python3
"""The bundle as LV2's own tools see it: lv2_validate (the schemas of lv2-dev) finds no error,
lv2ls lists the seven plug-ins, lv2info reads each with every port, the class and features the
descriptions promise (an instrument's MIDI input, its required URID map, its Active as the
bypass switch), the name its plug-in file gives (modules/*/NAME.lv2.json) and exactly that
file's presets, the defaults an insert needs (big_delay's Active on, its dry level at full)
and the levels' percent labels; and the port symbols that stored sessions use are exactly
those listed in port_symbols.txt (index, symbol and kind per plug-in). What hosts show of the
ports (units, groups, switches), which lv2info does not print, is read through lilv by
lilv_player.

    validate_bundle.py BUNDLE_PARENT SYMBOLS_FILE LILV_PLAYER [--print-symbols]

--print-symbols prints the current list instead, for a deliberate change of the list."""

import glob
import json
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lv2hosts as h  # noqa: E402

CLASSES = {
    "vol_add": "Amplifier Plugin",
    "audio_osc_a": "Instrument Plugin",
    "multi_osc4": "Instrument Plugin",
    "multi_osc_out8": "Instrument Plugin",
    "spectral_osc8": "Instrument Plugin",
    "big_delay": "Delay Plugin",
    "line_drop": "Amplifier Plugin",
}
URID_MAP = "http://lv2plug.in/ns/ext/urid#map"
LV2 = "http://lv2plug.in/ns/lv2core#"
UNITS = "http://lv2plug.in/ns/extensions/units#"
OURS = "urn:zr-modules:units#"
# What lilv reads of ports that hosts show specially: (plug-in, symbol, what, expected), what
# one of "unit", "group", "designation" (expected None: none) or "property" (expected present).
HINTS = [
    ("audio_osc_a", "pitch", "unit", OURS + "volt"),
    ("multi_osc4", "tuning_2", "unit", UNITS + "coef"),  # a ratio to the root
    ("multi_osc4", "phase_pw_2", "unit", OURS + "volt"),
    ("multi_osc4", "level_2", "unit", OURS + "tens_of_percent"),
    ("spectral_osc8", "level_3", "unit", OURS + "tens_of_percent"),
    ("big_delay", "fbk_10", "unit", OURS + "tens_of_percent"),
    ("big_delay", "damping_0_10", "unit", OURS + "tens_of_percent"),
    ("big_delay", "dry_level", "unit", OURS + "tens_of_percent"),
    ("audio_osc_a", "freq_limit_hz", "unit", UNITS + "hz"),
    ("line_drop", "fade_time_s", "unit", UNITS + "s"),
    ("vol_add", "level_10_100", "unit", OURS + "tens_of_percent"),
    ("line_drop", "drop_out_level_10_100", "unit", OURS + "tens_of_percent"),
    ("big_delay", "delay_time", "unit", None),  # seconds, milliseconds or samples: its Time Mode says
    ("audio_osc_a", "waveform_a", "unit", None),
    ("spectral_osc8", "bend_range", "unit", UNITS + "semitone12TET"),
    ("multi_osc4", "tuning_3", "group", "urn:zr-modules:multi_osc4#wave_3"),
    ("multi_osc4", "waveform_1", "group", "urn:zr-modules:multi_osc4#wave_1"),
    ("multi_osc_out8", "wave_out_8", "group", "urn:zr-modules:multi_osc_out8#wave_8"),
    ("multi_osc_out8", "level_2_mod", "group", "urn:zr-modules:multi_osc_out8#wave_2"),
    ("spectral_osc8", "level_5", "group", "urn:zr-modules:spectral_osc8#levels"),
    ("multi_osc4", "root_pitch", "group", None),
    ("audio_osc_a", "waveform_a", "group", None),
    ("audio_osc_a", "active", "designation", LV2 + "enabled"),
    ("spectral_osc8", "active", "designation", LV2 + "enabled"),
    ("big_delay", "active", "designation", None),  # an effect's bypass passes the signal: not Active
    ("big_delay", "active", "property", LV2 + "toggled"),
    ("audio_osc_a", "hold_on_off", "property", LV2 + "toggled"),
    ("multi_osc4", "gate", "property", LV2 + "toggled"),
    ("big_delay", "midi_to_cv_mono_mode_poly_reset", "property", "http://lv2plug.in/ns/ext/port-props#notOnGUI"),
]
# The one input whose status change allocates: big_delay's Active, carried out by a worker.
NEEDS_WORKER = {"big_delay"}
HARD_RT = "http://lv2plug.in/ns/lv2core#hardRTCapable"
SCHEDULE = "http://lv2plug.in/ns/ext/worker#schedule"
INTERFACE = "http://lv2plug.in/ns/ext/worker#interface"
WRAPPER_NOISE = "Skipping file /usr/lib/lv2/core.lv2/lv2core.doap.ttl"
MODULES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "modules")
# Defaults the plug-ins have where a module's own differ, or that the bridge adds: (plug-in,
# symbol, default).
DEFAULTS = [
    ("big_delay", "active", 1),       # an inserted delay echoes at once (the module starts OFF)
    ("big_delay", "dry_level", 10),   # the track at full level beside its echoes
    ("audio_osc_a", "active", 0),     # an oscillator starts silent, as in SynthEdit
]
# Levels labelled in percent at each whole panel unit of their range.
PERCENT = [("vol_add", "level_10_100"), ("line_drop", "drop_out_level_10_100"), ("big_delay", "fbk_10"),
           ("big_delay", "dry_level"), ("multi_osc_out8", "level_8"), ("spectral_osc8", "level_1")]


def plugin_files():
    """What each plug-in's file gives: its name and its presets' labels."""
    files = {}
    for path in glob.glob(os.path.join(MODULES, "*", "*.lv2.json")):
        plugin = json.load(open(path))
        files[os.path.basename(path)[:-len(".lv2.json")]] = (plugin["name"], {p["label"] for p in plugin.get("presets", [])})
    return files


def validate(bundles, faults):
    ttl = sorted(glob.glob(os.path.join(bundles, "zr-modules.lv2", "*.ttl")))
    # A description and a presets file per plug-in, and the manifest.
    if len(ttl) != 2 * len(h.PLUGINS) + 1:
        faults.append(f"the bundle holds {len(ttl)} .ttl files, not {2 * len(h.PLUGINS) + 1}")
    with tempfile.TemporaryDirectory() as home:
        rc, out, err = h.run(["lv2_validate", *ttl], h.clean_env(bundles, home), timeout=60)
    # Its exit status alone says nothing (a Turtle syntax error exits 0): read what it prints.
    problems = [line for line in err.splitlines() if line.strip() and line.strip() != WRAPPER_NOISE]
    last = out.strip().splitlines()[-1] if out.strip() else ""
    if rc != 0 or not last.startswith("Found 0 errors") or problems:
        faults.append(f"lv2_validate (exit {rc}): {last}\n" + "\n".join(problems[:40]))
    print(f"lv2_validate: {last}")


def listed(bundles, faults):
    with tempfile.TemporaryDirectory() as home:
        rc, out, err = h.run(["lv2ls"], h.clean_env(bundles, home), timeout=30)
    ours = sorted(line for line in out.split() if line.startswith(h.PROJECT + ":"))
    if rc != 0 or err.strip() or ours != sorted(h.uri(p) for p in h.PLUGINS):
        faults.append(f"lv2ls (exit {rc}) lists {ours}; stderr: {err.strip()[:400]}")
    print(f"lv2ls: {len(ours)} plug-ins")


def describe(bundles, faults):
    symbols = []
    files = plugin_files()
    for name in h.PLUGINS:
        rc, info, err = h.lv2info(name, bundles)
        # lilv reports description faults on stderr and still exits 0.
        if rc != 0 or err.strip():
            faults.append(f"lv2info {name} (exit {rc}): {err.strip()[:400]}")
            continue
        ports = info["ports"]
        if [p["index"] for p in ports] != list(range(len(ports))) or not ports:
            faults.append(f"{name}: ports not numbered 0..{len(ports) - 1}")
        if info["class"] != CLASSES[name]:
            faults.append(f"{name}: class {info['class']}, not {CLASSES[name]}")
        instrument = name in h.INSTRUMENTS
        given, presets = files.get(name, (None, set()))
        if info["name"] != given:
            faults.append(f"{name}: lv2info names it '{info['name']}', its plug-in file '{given}'")
        if sorted(info["presets"]) != sorted(presets) or (instrument and not info["presets"]):
            faults.append(f"{name}: lv2info lists the presets {sorted(info['presets'])}, "
                          f"its plug-in file gives {sorted(presets)}")
        by_symbol = {p.get("symbol"): p for p in ports}
        for plugin, symbol, default in DEFAULTS:
            if plugin == name and by_symbol.get(symbol, {}).get("default") != default:
                faults.append(f"{name} {symbol}: default {by_symbol.get(symbol, {}).get('default')}, not {default}")
        for plugin, symbol in PERCENT:
            port = by_symbol.get(symbol, {"minimum": 0, "maximum": -1, "scale": {}})
            want = {v: f"{10 * v} %" for v in range(math.ceil(port["minimum"]), math.floor(port["maximum"]) + 1)}
            if plugin == name and (not want or port["scale"] != want):
                faults.append(f"{name} {symbol}: labelled {port['scale']}, not in percent at each 10 %")
        if (URID_MAP in info["required"]) != instrument:
            faults.append(f"{name}: the URID map {'not ' if instrument else ''}required")
        midi = [p for p in ports if h.kind_of(p) == "midi-in"]
        if len(midi) != instrument:
            faults.append(f"{name}: {len(midi)} MIDI inputs")
        worker = name in NEEDS_WORKER
        if (HARD_RT in info["optional"]) == worker:
            faults.append(f"{name}: hardRTCapable {'declared' if worker else 'missing'}")
        if (SCHEDULE in info["optional"] and INTERFACE in info["extension"]) != worker:
            faults.append(f"{name}: the worker {'missing' if worker else 'declared'}")
        for p in ports:
            kind = h.kind_of(p)
            symbols.append(f"{name} {p['index']} {p.get('symbol', '?')} {kind}")
            if not p.get("name"):
                faults.append(f"{name} port {p['index']}: no name")
            if kind == "audio-in" and "connectionOptional" not in p["properties"]:
                faults.append(f"{name} port {p['index']}: an audio input that is not optional")
            if kind == "control":
                if not (p["minimum"] <= p["default"] <= p["maximum"]):
                    faults.append(f"{name} port {p['index']}: default outside its range")
                if "enumeration" in p["properties"] or "toggled" in p["properties"]:
                    if "integer" not in p["properties"] or not p["scale"]:
                        faults.append(f"{name} port {p['index']}: a list without integer values or scale points")
                    if any("\t" in label or label != label.strip() for label in p["scale"].values()):
                        faults.append(f"{name} port {p['index']}: a scale point label with blanks or tabs")
        print(f"lv2info {name}: {info['class']}, {len(ports)} ports, {len(info['presets'])} presets")
    return symbols


def hints(bundles, player, faults):
    read = {}
    with tempfile.TemporaryDirectory() as home:
        for name in sorted({p for p, _, _, _ in HINTS}):
            rc, out, err = h.run([player, "ports", h.uri(name)], h.clean_env(bundles, home), timeout=30)
            if rc != 0:
                faults.append(f"lilv_player ports {name} (exit {rc}): {err.strip()[:300]}")
                continue
            for line in out.splitlines():
                index, symbol, *items = line.split(" ")
                values = {}
                for item in items:
                    key, _, value = item.partition("=")
                    values.setdefault(key, []).append(value)
                read[(name, symbol)] = values
    for name, symbol, what, expected in HINTS:
        values = read.get((name, symbol))
        if values is None:
            faults.append(f"{name}: no port {symbol} read through lilv")
        elif what == "property":
            if expected not in values.get("property", []):
                faults.append(f"{name} {symbol}: not {expected}")
        elif values.get(what, [None]) != [expected]:
            faults.append(f"{name} {symbol}: {what} {values.get(what)}, not {expected}")
    print(f"lilv: {len(HINTS)} port hints checked")


def main():
    bundles, symbols_file, player = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    faults = []
    validate(bundles, faults)
    listed(bundles, faults)
    hints(bundles, player, faults)
    symbols = describe(bundles, faults)
    if "--print-symbols" in sys.argv:
        print("\n".join(symbols))
        return 0
    with open(symbols_file) as f:
        expected = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    if symbols != expected:
        missing = [s for s in expected if s not in symbols]
        new = [s for s in symbols if s not in expected]
        faults.append("the port symbols changed (stored sessions use them):\n  gone: " + "\n  gone: ".join(missing[:30]) +
                      "\n  new:  " + "\n  new:  ".join(new[:30]))
    return h.report(faults)


if __name__ == "__main__":
    sys.exit(main())
