#!/usr/bin/python3
"""Every example patch sounds as smooth as its tone: no rendered channel has a click, a sample
whose second difference stands far above the signal's own, as a rectangular gate on a tone
makes (a 330 Hz tone of 5 V gated so jumps by some 500 times its own). The measure: the
largest |x[n+1] - 2 x[n] + x[n-1]| from the render's third sample on (its first samples start
from silence), against the 99th percentile over the samples that sound (|x| above 1e-3); a
band-limited saw, a hard sync or a fade stays within 3 times it.

    example_clicks_test.py BUILD/examples"""
import glob
import os
import sys

import numpy as np
import soundfile

# How far a click stands above the signal's own curvature before it counts.
MOST_TIMES_THE_TONE = 8.0


def click(samples):
    """(largest second difference, its sample, the 99th percentile of the sounding samples')."""
    x = np.asarray(samples, dtype=np.float64)
    d2 = np.abs(x[2:] - 2.0 * x[1:-1] + x[:-2])
    sounding = np.abs(x[1:-1]) > 1e-3
    if d2.size == 0 or not np.any(sounding):
        return 0.0, 0, 0.0
    n = int(np.argmax(d2))
    return float(d2[n]), n + 1, float(np.percentile(d2[sounding], 99))


def main():
    folder = sys.argv[1]
    renders = sorted(glob.glob(os.path.join(folder, "*.wav")))
    if not renders:
        print(f"no example renders in {folder}")
        return 1
    faults = 0
    for path in renders:
        x, rate = soundfile.read(path, always_2d=True, dtype="float64")
        for c in range(x.shape[1]):
            worst, at, tone = click(x[:, c])
            if worst > MOST_TIMES_THE_TONE * tone:
                faults += 1
                print(f"{os.path.basename(path)}, channel {c + 1}: a click at {at / rate:.4f} s, second difference "
                      f"{worst:.4g} against the signal's own {tone:.4g}")
    print(f"{len(renders)} renders, {faults} clicks")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
