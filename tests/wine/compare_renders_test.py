#!/usr/bin/env python3
"""The comparison must pass what the two builds may legitimately differ by and nothing more."""
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_renders as cr  # noqa: E402


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def next_up(x):
    (bits,) = struct.unpack("<I", struct.pack("<f", x))
    return struct.unpack("<f", struct.pack("<I", bits + 1))[0]


class SampleComparison(unittest.TestCase):
    # (name, a, b, faulty, differing samples, largest difference)
    CASES = [
        ("identical", [0.5, -0.25, 0.0], [0.5, -0.25, 0.0], False, 0, 0.0),
        ("one ulp at 0.5 (5.96e-8)", [0.5, 1.0], [next_up(0.5), 1.0], False, 1, 2.0 ** -24),
        ("one ulp at 1.0 (1.19e-7)", [1.0], [next_up(1.0)], False, 1, 2.0 ** -23),
        ("one ulp at 2.0 (2.38e-7) is too much", [2.0], [next_up(2.0)], True, 1, 2.0 ** -22),
        ("zero and minus zero", [0.0], [-0.0], False, 1, 0.0),
        ("1e-6 apart", [f32(0.1)], [f32(0.100001)], True, 1, abs(f32(0.1) - f32(0.100001))),
        ("NaN against a number", [0.5], [float("nan")], True, 1, float("inf")),
        ("different lengths", [0.5, 0.5], [0.5], True, 0, 0.0),
    ]

    def test_cases(self):
        for name, a, b, faulty, differing, largest in self.CASES:
            with self.subTest(name):
                faults, got_differing, got_largest = cr.compare_samples(a, b)
                self.assertEqual(bool(faults), faulty, faults)
                self.assertEqual(got_differing, differing)
                self.assertEqual(got_largest, largest)


class EventComparison(unittest.TestCase):
    def test_cases(self):
        a = [b'{"t":0,"module":"va","event":"process"}', b'{"t":64,"module":"va","event":"sleep"}', b""]
        cases = [
            ("identical", a, False),
            ("another clock", [a[0], a[1].replace(b"64", b"128"), b""], True),
            ("one event missing", [a[0], b""], True),
            ("CRLF line end", [a[0] + b"\r", a[1] + b"\r", b""], True),
        ]
        for name, b, faulty in cases:
            with self.subTest(name):
                self.assertEqual(bool(cr.compare_events(a, b)), faulty)


class Files(unittest.TestCase):
    def test_round_trip_through_files(self):
        with tempfile.TemporaryDirectory() as d:
            paths = {}
            for side, samples in (("a", [0.25, 0.5]), ("b", [0.25, next_up(0.5)])):
                paths[side + ".f32"] = os.path.join(d, side + ".f32")
                paths[side + ".jsonl"] = os.path.join(d, side + ".jsonl")
                with open(paths[side + ".f32"], "wb") as f:
                    f.write(struct.pack("<2f", *samples))
                with open(paths[side + ".jsonl"], "wb") as f:
                    f.write(b'{"t":0}\n')
            faults, differing, largest, count = cr.compare_files(
                paths["a.f32"], paths["a.jsonl"], paths["b.f32"], paths["b.jsonl"])
            self.assertEqual((faults, differing, largest, count), ([], 1, 2.0 ** -24, 2))

    def test_truncated_float_file_is_refused(self):
        with tempfile.TemporaryDirectory() as d:
            p = os.path.join(d, "x.f32")
            with open(p, "wb") as f:
                f.write(b"\0\0\0")
            with self.assertRaises(ValueError):
                cr.read_f32(p)


if __name__ == "__main__":
    unittest.main()
