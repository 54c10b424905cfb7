#!/usr/bin/python3
"""Ardour 7 headless with all seven plug-ins in one session (ardour_session.lua): created,
controls set, processed, saved, then reopened by a second ardour7-lua process that finds the
plug-ins and the values. The saved session must hold every plug-in by its URI and the values
set under their port symbols.

    ardour_test.py BUNDLE_PARENT WORKDIR"""

import os
import re
import shutil
import sys
import time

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
    "line_drop": {"drop_out_level_10_100": 2.5},
}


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
    scan = os.path.join(workdir, "home", ".config", "ardour7", "plugin_metadata", "scan_log")
    if os.path.exists(scan):
        for line in open(scan):
            if "zr-modules" in line and 'scan-result="0"' not in line:
                faults.append("Ardour's scan refused: " + line.strip()[:300])
    return h.report(faults)


if __name__ == "__main__":
    sys.exit(main())
