#!/usr/bin/python3
"""make dist: what users download, gathered from the builds.

- OUT/dist/: the Windows download unpacked: zr-modules-setup.exe, INSTALL.txt (from
  INSTALL.txt.in: each module's file name, its name in SynthEdit's menu and the line of
  modules.txt), 64-bit/NAME.sem with 64-bit/help/zr_NAME.htm (the help pages their
  descriptions name) and 32-bit/NAME.sep (the stripped files the installer packs, one kind per
  folder) and guide/ (the module guide of `make docs`);
- OUT/zr-modules-VERSION-windows.zip: the same, under one folder zr-modules-VERSION-windows/;
- OUT/zr-modules.lv2.tar.gz: the LV2 bundle, with its own INSTALL.txt inside.

The symbols files (WIN_BUILD/symbols/) stay in the build, for crash reports. OUT is the 32-bit
Windows build unless given. Any missing part stops it with one line naming it, before anything
is written.
"""
import argparse
import glob
import io
import json
import os
import shutil
import subprocess
import sys
import tarfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


class DistError(Exception):
    pass


def project_version(win_build):
    cache = os.path.join(win_build, "CMakeCache.txt")
    try:
        with open(cache) as f:
            for line in f:
                if line.startswith("CMAKE_PROJECT_VERSION:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    raise DistError(f"no project version in {cache} (run make dll)")


def module_lines(path):
    """modules.txt -> {deliverable: what it does}."""
    lines = {}
    with open(path) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, _, text = line.partition(":")
                lines[name.strip()] = text.strip()
    return lines


def menu_name(modhost, name):
    """The module's first identity string: its name in SynthEdit's menu."""
    r = subprocess.run([modhost, "info", name, "--json"], capture_output=True, text=True)
    if r.returncode != 0:
        raise DistError(f"modhost info {name}: {r.stderr.strip()}")
    return json.loads(r.stdout)["id1"]


def shipped_files(win_build):
    """-> {deliverable: (NAME.sep, NAME.sem)}, the stripped files, both kinds for each."""
    seps = {os.path.splitext(os.path.basename(p))[0]: p
            for p in glob.glob(os.path.join(win_build, "stripped", "32-bit", "*.sep"))}
    sems = {os.path.splitext(os.path.basename(p))[0]: p
            for p in glob.glob(os.path.join(win_build, "stripped", "64-bit", "*.sem"))}
    if not seps:
        raise DistError(f"no stripped modules in {win_build}/stripped (run make dll)")
    if set(seps) != set(sems):
        raise DistError(f"the .sep and .sem files differ: {sorted(set(seps) ^ set(sems))} (run make dll)")
    return {n: (seps[n], sems[n]) for n in sorted(seps)}


def install_text(template, version, modules, lines, menu_names):
    """INSTALL.txt for Windows: CRLF line ends, a line per module."""
    missing = sorted(set(modules) - set(lines))
    extra = sorted(set(lines) - set(modules))
    if missing or extra:
        raise DistError(f"tools/installer/modules.txt: no line for {missing}" if missing else
                        f"tools/installer/modules.txt: a line for no deliverable: {extra}")
    quoted = {n: f'"{menu_names[n]}"' for n in modules}
    width = max(len(n) for n in modules) + 2
    menu_width = max(len(q) for q in quoted.values()) + 2
    rows = "\n".join(f"  {n:<{width}}{quoted[n]:<{menu_width}}{lines[n]}" for n in modules)
    with open(template) as f:
        text = f.read().replace("@VERSION@", version).replace("@MODULES@", rows)
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def help_pages(build, names):
    """-> {deliverable: its .sem's help page}, written by the Linux build."""
    pages = {n: os.path.join(build, "lib", f"zr_{n}.htm") for n in names}
    for p in pages.values():
        if not os.path.isfile(p):
            raise DistError(f"no {p}: the help page of a .sem (make build)")
    return pages


def write_windows(out, version, files, pages, installer, docs, text):
    """OUT/dist/ and the zip of it. -> the zip's path."""
    dist = os.path.join(out, "dist")
    shutil.rmtree(dist, ignore_errors=True)
    os.makedirs(os.path.join(dist, "32-bit"))
    os.makedirs(os.path.join(dist, "64-bit", "help"))
    shutil.copy(installer, dist)
    for name, (sep, sem) in files.items():
        shutil.copy(sep, os.path.join(dist, "32-bit", name + ".sep"))
        shutil.copy(sem, os.path.join(dist, "64-bit", name + ".sem"))
        shutil.copy(pages[name], os.path.join(dist, "64-bit", "help"))
    shutil.copytree(docs, os.path.join(dist, "guide"))
    with open(os.path.join(dist, "INSTALL.txt"), "w", newline="") as f:
        f.write(text)

    top = f"zr-modules-{version}-windows"
    path = os.path.join(out, top + ".zip")
    partial = path + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as z:
        for folder, subfolders, names in os.walk(dist):
            subfolders.sort()
            for n in sorted(names):
                full = os.path.join(folder, n)
                z.write(full, top + "/" + os.path.relpath(full, dist).replace(os.sep, "/"))
    os.replace(partial, path)
    return path


def write_lv2(out, bundle, text):
    """OUT/zr-modules.lv2.tar.gz: the bundle with INSTALL.txt inside. -> its path."""
    path = os.path.join(out, "zr-modules.lv2.tar.gz")
    partial = path + ".partial"
    with tarfile.open(partial, "w:gz") as t:
        t.add(bundle, "zr-modules.lv2")
        data = text.encode()
        info = tarfile.TarInfo("zr-modules.lv2/INSTALL.txt")
        info.size = len(data)
        info.mode = 0o644
        info.mtime = int(os.path.getmtime(bundle))
        t.addfile(info, io.BytesIO(data))
    os.replace(partial, path)
    return path


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--win-build", required=True, help="the 32-bit Windows build (make dll)")
    ap.add_argument("--build", required=True, help="the Linux build: its modhost, docs/ and lv2/")
    ap.add_argument("--out", help="where the download goes (default: the Windows build)")
    ap.add_argument("--docs", help="the guide (default: BUILD/docs, from make docs)")
    ap.add_argument("--lv2", help="the LV2 bundle (default: BUILD/lv2/zr-modules.lv2)")
    ap.add_argument("--modules", default=os.path.join(HERE, "modules.txt"), help="each module's line")
    a = ap.parse_args()
    out = a.out or a.win_build
    docs = a.docs or os.path.join(a.build, "docs")
    bundle = a.lv2 or os.path.join(a.build, "lv2", "zr-modules.lv2")
    modhost = os.path.join(a.build, "bin", "modhost")
    installer = os.path.join(a.win_build, "tools", "installer", "zr-modules-setup.exe")
    try:
        for path, what in [(installer, "the installer (make dll packs it with makensis)"),
                           (os.path.join(docs, "index.html"), "the guide (make docs)"),
                           (os.path.join(bundle, "manifest.ttl"), "the LV2 bundle (make lv2)"),
                           (modhost, "modhost (make build)")]:
            if not os.path.isfile(path):
                raise DistError(f"no {path}: {what}")
        version = project_version(a.win_build)
        files = shipped_files(a.win_build)
        pages = help_pages(a.build, files)
        names = {n: menu_name(modhost, n) for n in files}
        text = install_text(os.path.join(HERE, "INSTALL.txt.in"), version, list(files),
                            module_lines(a.modules), names)
        with open(os.path.join(HERE, "INSTALL-LV2.txt.in")) as f:
            lv2_text = f.read().replace("@VERSION@", version)
        os.makedirs(out, exist_ok=True)
        archive = write_windows(out, version, files, pages, installer, docs, text)
        tarball = write_lv2(out, bundle, lv2_text)
    except DistError as e:
        print(f"dist: {e}", file=sys.stderr)
        return 1
    print(f"{os.path.join(out, 'dist')}: {len(files)} modules of each kind, zr-modules-setup.exe, INSTALL.txt, guide/")
    print(archive)
    print(tarball)
    return 0


if __name__ == "__main__":
    sys.exit(main())
