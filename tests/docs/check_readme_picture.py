#!/usr/bin/python3
"""The README shows a picture of the guide kept in docs/pictures/; this checks that the README
names it and that its pixels are those `make docs` draws now, so it cannot go stale unnoticed."""
import argparse
import os
import sys

import numpy as np
from matplotlib import image

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "docs"))
from guide.contents import README_FIGURE  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--docs", required=True, help="the built guide (build/docs)")
    args = ap.parse_args()
    kept = os.path.join("docs", "pictures", README_FIGURE + ".png")
    built = os.path.join(args.docs, "img", README_FIGURE + ".png")
    with open(os.path.join(SOURCE_DIR, "README.md")) as f:
        if kept not in f.read():
            print(f"README.md does not show {kept}")
            return 1
    a, b = image.imread(os.path.join(SOURCE_DIR, kept)), image.imread(built)
    if a.shape != b.shape or not np.array_equal(a, b):
        differing = "its size differs" if a.shape != b.shape else f"{np.mean(np.any(a != b, axis=-1)):.2%} of its pixels differ"
        print(f"{kept} is not what make docs draws now ({built}: {differing}); if the change is meant, "
              f"copy {built} to {kept}")
        return 1
    print(f"{kept} equals {built}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
