#!/usr/bin/python3
"""tools/web/localize_symbols.py on small objects compiled with emscripten: only the renamed
exports and the exception tag stay global; two localized copies of one deliverable link into
one program; a deliverable that leaves undefined what the host defines is refused.

Usage: test_localize_symbols.py (exit status 0 only when every check passed)."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LOCALIZE = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools", "web", "localize_symbols.py")
NM = shutil.which("llvm-nm-14") or "llvm-nm"
WASM_LD = shutil.which("wasm-ld-14") or "wasm-ld"


def run(*cmd, ok=True):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if ok and r.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)}: {r.stderr.strip()}")
    return r


def compile_fixture(work, name):
    obj = os.path.join(work, name + ".o")
    run("em++", "-std=c++20", "-O2", "-fwasm-exceptions", "-c", os.path.join(HERE, "fixtures", name + ".cpp"), "-o", obj)
    merged = os.path.join(work, name + ".merged.o")
    run(WASM_LD, "-r", obj, "-o", merged)
    return merged


def localize(merged, out, prefix, *extra, ok=True):
    return run(sys.executable, LOCALIZE, merged, out, "--export", f"makeModule={prefix}_makeModule",
               "--export", f"getModuleProperties={prefix}_getModuleProperties", "--keep", "__cpp_exception",
               "--nm", NM, *extra, ok=ok)


def main():
    work = tempfile.mkdtemp(prefix="zr-localize-")
    failures = []
    try:
        merged = compile_fixture(work, "deliverable")
        a, b = os.path.join(work, "a.o"), os.path.join(work, "b.o")
        localize(merged, a, "a")
        localize(merged, b, "b")
        # Global definitions left: the renamed exports, and the exception tag every catch shares.
        globals_ = sorted(line.split()[-1] for line in run(NM, "--defined-only", "--extern-only", a).stdout.splitlines())
        if globals_ != ["__cpp_exception", "a_getModuleProperties", "a_makeModule"]:
            failures.append(f"global definitions after localizing: {globals_}")
        # Two copies of one deliverable link side by side (no duplicate counter, helper, calls()).
        program = os.path.join(work, "both.o")
        r = run(WASM_LD, "-r", a, b, "-o", program, ok=False)
        if r.returncode != 0:
            failures.append("two localized copies do not link together: " + r.stderr.strip())
        r = run(WASM_LD, "-r", merged, merged, "-o", os.path.join(work, "dup.o"), ok=False)
        if r.returncode == 0:
            failures.append("the fixture links twice even unlocalized: it shows nothing")
        # An export that is not there.
        r = run(sys.executable, LOCALIZE, merged, os.path.join(work, "x.o"), "--export", "noSuchExport=x", ok=False)
        if r.returncode == 0 or "defines no noSuchExport" not in r.stderr:
            failures.append(f"a missing export was not refused: {r.stderr.strip()}")
        # A deliverable leaving undefined what the host defines.
        host = os.path.join(work, "host_part.o")
        run("em++", "-O2", "-c", os.path.join(HERE, "fixtures", "host_part.cpp"), "-o", host)
        needs = compile_fixture(work, "needs_host")
        r = localize(needs, os.path.join(work, "n.o"), "n", "--isolate-from", host, ok=False)
        if r.returncode == 0 or "_Z11sharedTablei" not in r.stderr:
            failures.append(f"a deliverable binding to the host's symbol was not refused: {r.stderr.strip()}")
        r = localize(merged, os.path.join(work, "m.o"), "m", "--isolate-from", host, ok=False)
        if r.returncode != 0:
            failures.append("a deliverable that needs nothing of the host was refused: " + r.stderr.strip())
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    print(f"localize_symbols: {'ok' if not failures else str(len(failures)) + ' failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
