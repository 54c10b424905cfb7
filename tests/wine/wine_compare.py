#!/usr/bin/env python3
"""Renders a fixed set of patches with the Linux modhost and with modhost.exe under Wine and
compares the two renders of each (compare_renders.py). Fails when a patch fails to render on
either side (a DLL that does not load, a missing export), when the event logs differ, when a
sample differs by more than the tolerance (by anything at all, in a patch of EXACT_PATCHES), or when a deliverable of the Windows build is played by no patch (add
one to tests/wine/patches/ as each module lands).

Wine runs in a fresh prefix in a temporary directory, without a display, with its server
started once and stopped at the end, whatever happens in between.
"""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_renders  # noqa: E402

RENDER_TIMEOUT_S = 300


def patch_files(patterns):
    files = []
    for p in patterns:
        files.extend(sorted(glob.glob(p)))
    return files


def libraries_of(patch_path):
    with open(patch_path) as f:
        patch = json.load(f)
    return {m["library"] for m in patch.get("modules", {}).values()}


# Patches whose every sample must agree bit for bit, with no tolerance: the host's own test
# signals, which both builds compute without the maths library.
EXACT_PATCHES = {"test_signals.json"}


def must_be_exact(patch_path):
    return os.path.basename(patch_path) in EXACT_PATCHES


def reads_wav(patch_path):
    # A "wav:" input needs libsndfile, which the Windows build does without.
    with open(patch_path) as f:
        patch = json.load(f)
    return any(str(v).startswith("wav:") or ",wav:" in str(v)
               for m in patch.get("modules", {}).values() for v in m.get("pins", {}).values())


class Wine:
    """A fresh prefix of ARCH (win32 or win64) and, when PERSISTENT, a persistent server for the
    duration of a `with` block (otherwise the server keeps its default short life, and
    `wineserver -w` returns once every program started in the prefix has ended)."""

    def __init__(self, root, arch="win32", persistent=True):
        self.persistent = persistent
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": os.path.join(root, "prefix"),
            "WINEARCH": arch,
            "WINEDEBUG": "-all",
            # No .NET or Gecko installers, no debugger window on a crash.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d",
        })
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def __enter__(self):
        os.makedirs(self.env["WINEPREFIX"])
        # -p60: the server outlives its clients by a minute only, so that a run killed before
        # the `wineserver -k` below leaves nothing behind for long.
        if self.persistent:
            subprocess.run(["wineserver", "-p60"], env=self.env, check=True, timeout=60)
        try:
            subprocess.run(["wine", "wineboot", "-i"], env=self.env, check=True, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=60)
        return False


def verdict(faults, summary):
    """Prints each fault and the summary line; -> the exit status (1 on any fault)."""
    for f in faults:
        print("FAULT: " + f)
    print(f"{summary}, {len(faults)} faults")
    return 1 if faults else 0


def render(command, cwd, env=None):
    """Runs one render; -> (ok, text of its output and errors)."""
    try:
        r = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=RENDER_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        return False, f"timed out after {RENDER_TIMEOUT_S} s: {command}"
    text = (r.stdout + r.stderr).decode(errors="replace").replace("\r\n", "\n").strip()
    return r.returncode == 0, f"exit code {r.returncode}: {text}" if r.returncode else text


def modhost_command(modhost, patch, out_f32, out_events, sem=False):
    # Every path is relative to the render's working directory: a Unix absolute path given
    # to a Windows program would be read as a path on the current drive. modhost finds the
    # deliverables in its build's lib/ folder (beside its own bin/), or in the build's own.
    return [modhost] + (["--sem"] if sem else []) + ["render", patch, "--out", out_f32, "--events", out_events]


def library_info(command, cwd, env=None):
    """`modhost info NAME --json` without the library's path -> (dict or None, error text)."""
    try:
        r = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=RENDER_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        return None, f"timed out: {command}"
    if r.returncode != 0:
        return None, (r.stdout + r.stderr).decode(errors="replace").strip()
    info = json.loads(r.stdout.decode())  # the CRLF line ends of Wine's console are whitespace
    info.pop("library", None)
    return info, ""


def check_info(deliverable, native_modhost, win_modhost, work, env, sem=False):
    """Identity, about text, flags and pin table read through each build's ABI must agree:
    this reads the 32-bit module-properties record and pin records (the description and the
    traits, through version 3). -> faults."""
    native, error_native = library_info([native_modhost] + (["--sem"] if sem else []) + ["info", deliverable, "--json"], work)
    win, error_win = library_info(["wine", win_modhost, "info", deliverable, "--json"], work, env)
    if native is None:
        return [f"{deliverable}: the Linux modhost cannot show it: {error_native}"]
    if win is None:
        return [f"{deliverable}: modhost.exe under Wine cannot load it: {error_win}"]
    if native != win:
        keys = sorted(k for k in set(native) | set(win) if native.get(k) != win.get(k))
        return [f"{deliverable}: info differs in {keys}"]
    print(f"{deliverable}: identity and {len(native.get('pins', []))} pins agree")
    return []


def check_wav_refused(modhost, patch, work, env):
    """The Windows build has no libsndfile: a .wav output must fail with a message naming it,
    and leave no file behind. -> faults."""
    ok, text = render(["wine"] + modhost_command(modhost, patch, "refused.wav", "refused.jsonl"),
                      work, env)
    faults = []
    if ok:
        faults.append("modhost.exe accepted a .wav output: " + text)
    elif "wav" not in text.lower():
        faults.append("modhost.exe refused a .wav output without saying why: " + text)
    if os.path.exists(os.path.join(work, "refused.wav")):
        faults.append("modhost.exe left a refused.wav behind")
    print("a .wav output under Wine: " + (text.splitlines()[-1] if text else "(no message)"))
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--native-modhost", required=True)
    ap.add_argument("--win-modhost", required=True)
    ap.add_argument("--deliverables", default="", help="comma-separated: each must be played")
    ap.add_argument("--work-dir", required=True)
    ap.add_argument("--wine-arch", default="win32", help="win32, or win64 for the 64-bit build")
    ap.add_argument("--sem", action="store_true",
                    help="the Linux modhost drives the modules through version 3, as the .sem files are")
    ap.add_argument("patterns", nargs="+", help="patch files or glob patterns")
    a = ap.parse_args()

    for path in (a.native_modhost, a.win_modhost):
        if not os.path.isfile(path):
            print(f"FAULT: {path} does not exist (build it first)")
            return 1
    for tool in ("wine", "wineserver"):
        if shutil.which(tool) is None:
            print(f"FAULT: {tool} is not installed (scripts/setup.sh wine installs it, as root)")
            return 1

    patches = patch_files(a.patterns)
    skipped = [p for p in patches if reads_wav(p)]
    patches = [p for p in patches if p not in skipped]
    for p in skipped:
        print(f"skipped (reads a .wav file, which the Windows build cannot): {p}")
    if not patches:
        print("FAULT: no patches found")
        return 1

    faults = []
    played = set().union(*(libraries_of(p) for p in patches))
    for d in filter(None, a.deliverables.split(",")):
        if d not in played:
            faults.append(f"deliverable {d} is played by no patch")

    shutil.rmtree(a.work_dir, ignore_errors=True)
    os.makedirs(a.work_dir)
    work = os.path.abspath(a.work_dir)
    rel = lambda path: os.path.relpath(os.path.abspath(path), work)  # noqa: E731

    with tempfile.TemporaryDirectory(prefix="zr-wine-") as root, Wine(root, a.wine_arch) as wine:
        for d in filter(None, a.deliverables.split(",")):
            faults.extend(check_info(d, os.path.abspath(a.native_modhost), rel(a.win_modhost),
                                     work, wine.env, a.sem))
        for patch in patches:
            # "examples/x.json" and "patches/x.json" may share a file name.
            name = os.path.basename(os.path.dirname(os.path.abspath(patch))) + "_" + \
                os.path.splitext(os.path.basename(patch))[0]
            ok_native, text_native = render(modhost_command(
                os.path.abspath(a.native_modhost), rel(patch),
                name + ".linux.f32", name + ".linux.jsonl", a.sem), work)
            ok_win, text_win = render(["wine"] + modhost_command(
                rel(a.win_modhost), rel(patch),
                name + ".win32.f32", name + ".win32.jsonl"), work, wine.env)
            if not ok_native:
                faults.append(f"{name}: the Linux modhost failed: {text_native}")
            if not ok_win:
                faults.append(f"{name}: modhost.exe under Wine failed: {text_win}")
            if not (ok_native and ok_win):
                continue
            base = os.path.join(work, name)
            patch_faults, differing, largest, count = compare_renders.compare_files(
                base + ".linux.f32", base + ".linux.jsonl", base + ".win32.f32", base + ".win32.jsonl")
            print(f"{name}: {count} samples, {differing} differ, largest difference {largest:.3g}")
            faults.extend(f"{name}: {f}" for f in patch_faults)
            if differing and must_be_exact(patch):
                faults.append(f"{name}: {differing} samples differ, where every one must be identical")

        faults.extend(check_wav_refused(rel(a.win_modhost), rel(patches[0]), work, wine.env))

    return verdict(faults, f"{len(patches)} patches compared")


if __name__ == "__main__":
    sys.exit(main())
