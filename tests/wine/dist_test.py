#!/usr/bin/env python3
"""make dist's script (tools/installer/dist.py) run on this build into a temporary folder, with
a small stand-in guide and LV2 bundle, and what it leaves checked as a user gets it:

- the zip holds one folder zr-modules-VERSION-windows/ with exactly the installer, INSTALL.txt,
  32-bit/NAME.sep, 64-bit/NAME.sem and 64-bit/help/zr_NAME.htm for every deliverable (equal to
  the stripped files and the help pages the installer packs: 32-bit PE files in one folder, 64-bit ones in the other, neither with a
  symbol table) and the guide; no symbols file, no unstripped library; dist/ holds the same;
- INSTALL.txt (CRLF) has a line per deliverable with its file name, its name in SynthEdit's menu
  (the module's first identity string, from modhost info) and what it does, the documented
  commands, and ends with "restart SynthEdit.";
- the build keeps a symbols file, with the symbols, for each shipped library;
- the LV2 archive holds the bundle and its own INSTALL.txt;
- a deliverable without a line in the list is refused, naming it.
"""
import argparse
import json
import os
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_compare import verdict  # noqa: E402

DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "installer", "dist.py")
PE_MACHINE = {".sep": 0x014C, ".sem": 0x8664}


def coff_header(data):
    """-> (machine, number of COFF symbols) of a PE file's bytes."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    machine, _, _, _, symbols = struct.unpack_from("<HHIII", data, pe + 4)
    return machine, symbols


def run_dist(a, out, docs, lv2, modules=None):
    command = [sys.executable, DIST, "--win-build", a.win_build, "--build", a.native_build, "--out", out,
               "--docs", docs, "--lv2", lv2] + (["--modules", modules] if modules else [])
    return subprocess.run(command, capture_output=True, text=True)


def check_archive(a, out, shipped, version):
    faults = []
    top = f"zr-modules-{version}-windows/"
    path = os.path.join(out, f"zr-modules-{version}-windows.zip")
    if not os.path.isfile(path):
        return [f"no {path}"]
    with zipfile.ZipFile(path) as z:
        entries = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
    expected = {top + "zr-modules-setup.exe", top + "INSTALL.txt", top + "guide/index.html",
                top + "guide/img/a.png"}
    for name, files in shipped.items():
        expected |= {top + f"32-bit/{name}.sep", top + f"64-bit/{name}.sem", top + f"64-bit/help/zr_{name}.htm"}
        with open(files[".htm"], "rb") as f:
            if entries.get(top + f"64-bit/help/zr_{name}.htm") != f.read():
                faults.append(f"the zip's help page of {name} is not {files['.htm']}")
    faults += [f"the zip lacks {e}" for e in sorted(expected - set(entries))]
    faults += [f"the zip holds {e}, which a user does not get" for e in sorted(set(entries) - expected)]
    for name, files in shipped.items():
        for ext, source in ((e, p) for e, p in files.items() if e != ".htm"):
            entry = top + ("32-bit/" if ext == ".sep" else "64-bit/") + name + ext
            if entry not in entries:
                continue
            with open(source, "rb") as f:
                if entries[entry] != f.read():
                    faults.append(f"{entry} differs from the shipped {source}")
            machine, symbols = coff_header(entries[entry])
            if machine != PE_MACHINE[ext]:
                faults.append(f"{entry} is for machine {machine:#x}, not {PE_MACHINE[ext]:#x}")
            if symbols:
                faults.append(f"{entry} keeps {symbols} symbols: not stripped")
            debug = os.path.join(a.win_build, "symbols", name + ext + ".debug")
            if not os.path.isfile(debug):
                faults.append(f"no symbols file {debug} in the build")
            else:
                with open(debug, "rb") as f:
                    if coff_header(f.read())[1] == 0:
                        faults.append(f"{debug} holds no symbols")
    with open(a.installer, "rb") as f:
        if entries.get(top + "zr-modules-setup.exe") != f.read():
            faults.append("the zip's installer is not the build's")
    dist = os.path.join(out, "dist")
    for e, data in entries.items():
        p = os.path.join(dist, e[len(top):])
        if not os.path.isfile(p) or open(p, "rb").read() != data:
            faults.append(f"dist/ does not hold the zip's {e}")
    return faults + check_text(a, entries.get(top + "INSTALL.txt", b"").decode(), shipped)


def check_text(a, text, shipped):
    faults = []
    if not text:
        return ["no INSTALL.txt"]
    if "\n" in text.replace("\r\n", ""):
        faults.append("INSTALL.txt has line ends other than CRLF")
    lines = text.split("\r\n")
    listed = {}
    with open(os.path.join(os.path.dirname(DIST), "modules.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, _, what = line.partition(":")
                listed[name.strip()] = what.strip()
    for name in shipped:
        menu = json.loads(subprocess.run([os.path.join(a.native_build, "bin", "modhost"), "info", name, "--json"],
                                         capture_output=True, text=True, check=True).stdout)["id1"]
        if not any(line.split()[:1] == [name] and f'"{menu}"' in line and listed[name] in line for line in lines):
            faults.append(f"INSTALL.txt has no line with {name}, \"{menu}\" and what it does")
    for words in ("/S /D=", "zr-modules-uninstall.exe\" /S _?=", "64-bit SynthEdit", "32-bit SynthEdit",
                  "ZR Modules"):
        if words not in text:
            faults.append(f"INSTALL.txt does not say {words!r}")
    if not text.rstrip().endswith("restart SynthEdit."):
        faults.append(f"INSTALL.txt does not end with \"restart SynthEdit.\": {text.rstrip()[-80:]!r}")
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--win-build", required=True)
    ap.add_argument("--native-build", required=True, help="the Linux build whose modhost names the modules")
    ap.add_argument("--installer", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--seps", required=True, help="comma-separated: every shipped (stripped) NAME.sep")
    ap.add_argument("--sems", required=True, help="comma-separated: every shipped (stripped) NAME.sem")
    ap.add_argument("--help-pages", required=True, help="comma-separated: every .sem's help page, zr_NAME.htm")
    a = ap.parse_args()
    shipped = {}
    for ext, paths in ((".sep", a.seps), (".sem", a.sems), (".htm", a.help_pages)):
        for p in paths.split(","):
            name = os.path.splitext(os.path.basename(p))[0]
            shipped.setdefault(name[3:] if ext == ".htm" else name, {})[ext] = p

    faults = []
    with tempfile.TemporaryDirectory(prefix="zr-dist-") as root:
        docs, lv2, out = (os.path.join(root, n) for n in ("docs", "zr-modules.lv2", "out"))
        os.makedirs(os.path.join(docs, "img"))
        os.makedirs(lv2)
        for p, text in ((os.path.join(docs, "index.html"), "<p>guide</p>"),
                        (os.path.join(docs, "img", "a.png"), "png"), (os.path.join(lv2, "manifest.ttl"), "@prefix")):
            with open(p, "w") as f:
                f.write(text)
        r = run_dist(a, out, docs, lv2)
        if r.returncode != 0:
            faults.append(f"dist.py failed: {r.stdout}{r.stderr}")
        else:
            faults += check_archive(a, out, shipped, a.version)
            with tarfile.open(os.path.join(out, "zr-modules.lv2.tar.gz")) as t:
                names = set(t.getnames())
                text = t.extractfile("zr-modules.lv2/INSTALL.txt").read().decode() \
                    if "zr-modules.lv2/INSTALL.txt" in names else ""
            if "zr-modules.lv2/manifest.ttl" not in names:
                faults.append("the LV2 archive lacks zr-modules.lv2/manifest.ttl")
            if "tar -C ~/.lv2 -xzf zr-modules.lv2.tar.gz" not in text:
                faults.append(f"the LV2 archive's INSTALL.txt does not say how to install: {text[:200]!r}")

        # A deliverable the list does not describe.
        short = os.path.join(root, "modules.txt")
        dropped = sorted(shipped)[0]
        with open(os.path.join(os.path.dirname(DIST), "modules.txt")) as f, open(short, "w") as g:
            g.writelines(line for line in f if not line.startswith(dropped + ":"))
        r = run_dist(a, os.path.join(root, "out2"), docs, lv2, short)
        if r.returncode == 0 or dropped not in r.stderr:
            faults.append(f"a deliverable without a line: exit code {r.returncode}, {r.stderr.strip()!r}")
        if os.path.exists(os.path.join(root, "out2")):
            faults.append("a deliverable without a line: dist.py wrote a download all the same")

    return verdict(faults, f"dist: {len(shipped)} deliverables")


if __name__ == "__main__":
    sys.exit(main())
