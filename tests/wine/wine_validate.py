#!/usr/bin/env python3
"""Runs `modhost.exe validate` under Wine on every DLL of the Windows build: the battery users'
DLLs must pass, as the Linux libraries do. Fails when a DLL fails any check, when a run ends
without its summary line, or when it takes longer than the timeout. Checks the Windows build
cannot make (the real-time watch: each DLL links its own C runtime) are reported as skipped.

The runs share one fresh Wine prefix and server (wine_compare.Wine), two at a time.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_compare import Wine, verdict  # noqa: E402

SUMMARY = re.compile(r"^(\d+) passed, (\d+) failed(?:, (\d+) skipped)?$")


def validate(deliverable, modhost, seconds, timeout, env):
    """-> (faults, lines to show, seconds taken)."""
    command = ["wine", modhost, "validate", deliverable, "--seconds", str(seconds), "--timeout", str(timeout)]
    start = time.monotonic()
    try:
        r = subprocess.run(command, env=env, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return [f"{deliverable}: no result within {timeout} s"], [], time.monotonic() - start
    took = time.monotonic() - start
    lines = (r.stdout + r.stderr).decode(errors="replace").replace("\r\n", "\n").strip().splitlines()
    faults = [f"{deliverable}: {line}" for line in lines if line.startswith("FAIL ")]
    summary = [SUMMARY.match(line) for line in lines]
    summary = [m for m in summary if m]
    if not summary:
        faults.append(f"{deliverable}: the run ended without its summary (exit code {r.returncode}): "
                      + " | ".join(lines[-5:]))
    elif r.returncode != 0 and not faults:
        faults.append(f"{deliverable}: exit code {r.returncode} after {summary[-1].group(0)}")
    shown = [line for line in lines if line.startswith("SKIP ")] + [m.group(0) for m in summary]
    return faults, shown, took


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--win-modhost", required=True)
    ap.add_argument("--deliverables", required=True, help="comma-separated")
    ap.add_argument("--seconds", type=float, default=0.3, help="random automation per DLL")
    ap.add_argument("--timeout", type=float, default=900, help="seconds per DLL")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--wine-arch", default="win32", help="win32, or win64 for the 64-bit build")
    a = ap.parse_args()
    if not os.path.isfile(a.win_modhost):
        print(f"FAULT: {a.win_modhost} does not exist (build it first)")
        return 1

    names = [d for d in a.deliverables.split(",") if d]
    faults = []
    with tempfile.TemporaryDirectory(prefix="zr-wine-validate-") as root, Wine(root, a.wine_arch) as wine:
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            runs = {d: pool.submit(validate, d, a.win_modhost, a.seconds, a.timeout, wine.env) for d in names}
            for d in names:
                f, shown, took = runs[d].result()
                for line in shown:
                    print(f"{d}: {line}")
                print(f"{d}: {took:.1f} s")
                faults.extend(f)
    return verdict(faults, f"{len(names)} libraries validated under Wine ({a.wine_arch})")


if __name__ == "__main__":
    sys.exit(main())
