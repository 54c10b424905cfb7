#!/usr/bin/python3
"""What may include what: every #include "..." of the tracked sources against the layering the
README states ("Where things go"), and no build file outside modules/ compiling a module's
source. Exits 1 naming each include or build line that breaks it.

usage: include_rules.py SOURCE_DIR
"""
import os
import re
import subprocess
import sys

# The layers, lowest first: each may include the folders named here (and its own).
ROOT = ["kit/", "dsp/"]
SHARED_TABLES = ROOT + ["pitch/", "wavetables/"]
# The hosts' side speaks the modules' vocabulary (frame/module_traits.h), never the rest of
# frame/. The core host library (what the LV2 bridge loads into a host) holds neither the patch
# language nor the offline renders above it.
HOST_CORE = ["kit/", "dsp/", "wavetables/", "frame/module_traits.h"]
HOST = HOST_CORE + ["host/"]


def host_core(target):
    return target.startswith("host/") and not target.startswith(("host/patch_language/", "host/offline/"))


RULES = [
    ("kit/", []),
    ("dsp/", []),
    ("frame/", ["kit/"]),
    ("pitch/", ["dsp/"]),
    ("wavetables/", ["kit/", "dsp/"]),
    ("modules/", None),  # its own folder and the module side, below
    ("host/offline/", HOST),
    ("host/patch_language/", HOST_CORE + ["host/patch_language/", host_core]),
    ("host/", HOST_CORE + [host_core]),
    ("validate/", HOST_CORE + [host_core, "validate/"]),
    ("lv2/", HOST_CORE + [host_core, "lv2/"]),
    # The playground counts allocations with the tests' one counter.
    ("tools/", HOST + ["validate/", "lv2/", "tests/support/"]),
    # A benchmark or a test may run a module's own kernel or state without the module.
    ("bench/", HOST + SHARED_TABLES + ["validate/", "modules/", "bench/"]),
    ("tests/", HOST + SHARED_TABLES + ["frame/", "validate/", "lv2/", "modules/", "tests/"]),
]
MODULE_SIDE = ["kit/", "frame/", "dsp/", "pitch/", "wavetables/"]


def allowed(source, target):
    for folder, may in RULES:
        if not source.startswith(folder):
            continue
        if folder == "modules/":
            own = "/".join(source.split("/")[:2]) + "/"
            may = MODULE_SIDE + [own]
        elif folder == "tools/":
            may = may + ["/".join(source.split("/")[:2]) + "/"]
        elif folder != "host/":
            may = may + [folder]
        return any(m(target) if callable(m) else target.startswith(m) for m in may)
    return True  # examples, docs: no code of ours


# The rule itself, on includes it must refuse and allow: a table that let everything through
# would pass every tree.
KNOWN = [
    ("modules/vol_add/a.cpp", "modules/big_delay/big_delay.h", False),
    ("modules/vol_add/a.cpp", "modules/vol_add/kernels.h", True),
    ("kit/a.h", "frame/module_frame.h", False),
    ("host/a.cpp", "frame/module_frame.h", False),
    ("host/a.cpp", "frame/module_traits.h", True),
    ("host/a.cpp", "host/offline/render.h", False),
    ("host/patch_language/a.cpp", "host/offline/render.h", False),
    ("lv2/a.cpp", "host/patch_language/build_patch.h", False),
    ("lv2/a.cpp", "host/instance.h", True),
    ("bench/a.cpp", "tools/modhost/commands.h", False),
    ("tools/web/a.cpp", "tools/modhost/commands.h", False),
]


def tracked(root, patterns, suffixes):
    """The files git tracks, or, outside a git checkout, every such file but the build folders'."""
    try:
        return subprocess.check_output(["git", "-C", root, "ls-files", *patterns], text=True,
                                       stderr=subprocess.DEVNULL).split()
    except (subprocess.CalledProcessError, FileNotFoundError):
        found = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
            rel = os.path.relpath(folder, root)
            found += [os.path.normpath(os.path.join(rel, f)) for f in files if f.endswith(suffixes)]
        return sorted(found)


def main():
    for source, target, expected in KNOWN:
        if allowed(source, target) != expected:
            print(f"the rule is wrong: {source} including {target} should be {'allowed' if expected else 'refused'}")
            return 1
    root = sys.argv[1]
    files = tracked(root, ["*.h", "*.cpp", "*.c"], (".h", ".cpp", ".c"))
    broken = []
    for f in files:
        with open(f"{root}/{f}", errors="replace") as text:
            for n, line in enumerate(text, 1):
                m = re.match(r'\s*#\s*include\s+"([^"]+/[^"]+)"', line)
                if m and not allowed(f, m.group(1)):
                    broken.append(f"{f}:{n}: includes {m.group(1)}")
    builds = tracked(root, ["*CMakeLists.txt", "*.cmake"], ("CMakeLists.txt", ".cmake"))
    for f in builds:
        if f.startswith("modules/"):
            continue
        with open(f"{root}/{f}", errors="replace") as text:
            for n, line in enumerate(text, 1):
                if re.search(r"modules/[^\s]*\.(cpp|c)\b", line.split("#")[0]):
                    broken.append(f"{f}:{n}: compiles a module's source")
    for b in broken:
        print(b)
    print(f"{len(files)} sources and {len(builds)} build files read, {len(broken)} break the layering")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
