#!/usr/bin/env python3
"""The version-3 loader test under 64-bit Wine: `abi_sem_loader.exe selftest` (its own checks
catch planted faults), `abi_sem_loader.exe check` over fixture modules with a planted fault
each (FIXTURES: each fault reported, the sound fixture passed) and over every .sem, then each
case of CASES rendered by `abi_sem_loader.exe render` (through the version-3 interface only)
and by the Linux build's `modhost --sem render` (the same modules, the same inputs), the two
compared bit for bit, samples and event logs. Fails when a program fails, when a render
differs anywhere, or when a module is rendered by no case.

Wine runs in one fresh 64-bit prefix with its server started once (wine_compare.Wine), as for
the version-2 loader test (tests/abi/abi_loader_test.py), whose steps these are.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "abi"))
from abi_loader_test import CASES as V2_CASES, loader_test  # noqa: E402


def _oscillator(case_name, name):
    """The oscillator of a version-2 multi-oscillator case, named `name`."""
    case = next(c for c in V2_CASES if c["name"] == case_name)
    (_, library, pins), = [m for m in case["modules"] if m[0] == "osc"]
    return (name, library, pins)


# The version-2 loader's cases (tests/abi/abi_loader_test.py), but that osc_link feeds both
# multi-oscillators along wires in one case, and one more: vol_add_sleep sleeps while its inputs
# hold still and is woken inside a block, once by an input that starts streaming and once by a
# list change. (The Linux modhost's own table provider fills the shared tables before osc_link
# finds them, the loader has none and osc_link fills them: the same recipes, so the same tables
# to the bit.)
CASES = [c for c in V2_CASES if c["name"] not in ("multi_osc4", "multi_osc_out8")] + [
    {"name": "vol_add_sleep", "samples": 5000,
     "modules": [("m", "vol_add", {"Signal_In": "2@0,noise:5:3@0.0302,1@0.05", "Add": "0.5",
                                   "Volume Mode": "Linear@0,Analogue@0.0702"})]},
    {"name": "multi_oscs", "samples": 4000,
     "modules": [("link", "osc_link", {}), _oscillator("multi_osc4", "osc4"), _oscillator("multi_osc_out8", "osc8")],
     "wires": [("link:ZR_Osc_Link", "osc4:ZR_Osc_Link"), ("link:ZR_Osc_Link", "osc8:ZR_Osc_Link")]},
]

# Fixture modules (tests/validate/faulty/) and what the check must say of each: None, that it
# passes; else a text its fault lines hold.
FIXTURES = {
    "sound": None,
    "overrun": "wrote past the end of the buffer",  # one sample past every stretch
    "static_lie": "held no constant",                # reports static while it streams
    "sleep_streaming": "asked to sleep, but output",  # asks to sleep while it streams
}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--loader", required=True)
    ap.add_argument("--native-modhost", required=True, help="the Linux build's modhost, driven with --sem")
    ap.add_argument("--libraries", required=True, help="comma-separated .sem paths")
    ap.add_argument("--fixtures", required=True, help="comma-separated fixture .sem paths")
    ap.add_argument("--work-dir", required=True)
    a = ap.parse_args()
    return loader_test(a, CASES, FIXTURES, "abi_sem_loader.exe", "sem", "win64",
                       lambda rel: [os.path.abspath(a.native_modhost), "--sem"], "modhost --sem")


if __name__ == "__main__":
    sys.exit(main())
