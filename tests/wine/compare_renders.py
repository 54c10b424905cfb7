#!/usr/bin/env python3
"""Compares two renders of one patch: event logs and .f32 samples.

Event logs must be identical line for line. Samples must be identical, or differ by at most
TOLERANCE (absolute, in sample values): the 32-bit Windows build takes sine, cosine and power
from another maths library, which may round a table entry differently in the last bit; such
an entry moves the samples that read it by ~1e-7 at most. Every differing sample is counted
and the largest difference reported, so a drift that stays under the tolerance is still seen.

Usage as a program: compare_renders.py A.f32 A.jsonl B.f32 B.jsonl
"""
import math
import struct
import sys

TOLERANCE = 2e-7


def read_f32(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % 4:
        raise ValueError(f"{path}: {len(data)} bytes, not a whole number of 32-bit floats")
    return struct.unpack(f"<{len(data) // 4}f", data)


def read_lines(path):
    with open(path, "rb") as f:
        return f.read().split(b"\n")


def compare_samples(a, b):
    """-> (faults, differing, largest): faults are texts; differing counts the samples that
    are not bit-identical; largest is the largest absolute difference among them."""
    faults = []
    if len(a) != len(b):
        faults.append(f"sample counts differ: {len(a)} and {len(b)}")
    differing = 0
    largest = 0.0
    first_bad = None
    for i, (x, y) in enumerate(zip(a, b)):
        if struct.pack("<f", x) == struct.pack("<f", y):
            continue
        differing += 1
        if math.isnan(x) or math.isnan(y) or math.isinf(x) or math.isinf(y):
            d = math.inf
        else:
            d = abs(x - y)
        largest = max(largest, d)
        if d > TOLERANCE and first_bad is None:
            first_bad = (i, x, y)
    if first_bad is not None:
        i, x, y = first_bad
        faults.append(f"sample {i}: {x!r} and {y!r} differ by more than {TOLERANCE}")
    return faults, differing, largest


def compare_events(a, b):
    """-> faults: the first line where the logs differ, and a count difference."""
    for n, (x, y) in enumerate(zip(a, b), start=1):
        if x != y:
            return [f"event line {n} differs:\n  {x!r}\n  {y!r}"]
    if len(a) != len(b):
        return [f"event logs have {len(a)} and {len(b)} lines"]
    return []


def compare_files(f32_a, events_a, f32_b, events_b):
    """-> (faults, differing samples, largest difference, sample count)."""
    faults = compare_events(read_lines(events_a), read_lines(events_b))
    a, b = read_f32(f32_a), read_f32(f32_b)
    sample_faults, differing, largest = compare_samples(a, b)
    return faults + sample_faults, differing, largest, len(a)


def main(argv):
    if len(argv) != 5:
        print(__doc__)
        return 2
    faults, differing, largest, count = compare_files(*argv[1:])
    print(f"{count} samples, {differing} differ, largest difference {largest:.3g}")
    for f in faults:
        print("FAULT: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
