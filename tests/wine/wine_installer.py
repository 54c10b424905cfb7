#!/usr/bin/env python3
"""Runs the Windows installer (zr-modules-setup.exe) silently under Wine, as a script or a user
would, and checks what it did:

- installed with /S into a folder given with /D= (one already holding another maker's module)
  and into its default folder: every NAME.sep there, equal to its DLL byte for byte, the
  uninstaller beside them, the uninstall entry with its name, version, publisher, folder and
  command; one installed module loaded through the ABI loader (tests/abi/) when it is built;
- the uninstaller run silently: every file it installed and its entry gone, the other maker's
  module and the folder it did not make still there, the folder it made gone; after installs
  into two folders the entry stays the last one's; a module it cannot remove reported, and
  its entry kept for another run;
- folders it cannot use reported: a path through a regular file, a folder that cannot be made
  (a name too long), a module whose name a folder holds: exit code 2 and a line on standard
  error naming the path, and no entry left behind that nothing backs.

Wine runs in a fresh prefix (wine_compare.Wine) in a temporary directory.
"""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_compare import Wine  # noqa: E402

UNINSTALLER = "zr-modules-uninstall.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\zr-modules"
# The default folder in Wine's 32-bit prefix ("C:\Program Files (x86)\..." on 64-bit Windows).
DEFAULT_FOLDER = r"C:\Program Files\Common Files\SynthEdit\Modules"
TIMEOUT_S = 120


def windows_path(unix_path):
    """Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def folder_words(switch, folder):
    """NSIS reads /D= and _?= as the rest of the command line, unquoted; Wine quotes an
    argument that holds a space, so the folder goes as words, which Wine joins with one
    space each."""
    assert "  " not in folder and '"' not in folder, folder
    first, *rest = folder.split(" ")
    return [switch + first] + rest


class Installer:
    def __init__(self, setup, root, env):
        self.setup, self.root, self.env = setup, root, env

    def run(self, command):
        """-> (exit code, standard error and output)."""
        try:
            r = subprocess.run(["wine"] + command, env=self.env, cwd=self.root,
                               capture_output=True, timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            return None, f"no end within {TIMEOUT_S} s: {command}"
        return r.returncode, (r.stderr + r.stdout).decode(errors="replace").replace("\r\n", "\n").strip()

    def install(self, folder=None):
        return self.run([self.setup, "/S"] + (folder_words("/D=", folder) if folder else []))

    def uninstall(self, folder_unix, folder):
        """The uninstaller copies itself elsewhere and returns at once; run from a copy with
        _?=FOLDER it works in place and returns when done, and can remove its original."""
        original = os.path.join(folder_unix, UNINSTALLER)
        if not os.path.isfile(original):
            return None, f"no {UNINSTALLER} in {folder}"
        copy = os.path.join(self.root, "uninstaller-copy")
        os.makedirs(copy, exist_ok=True)
        shutil.copy(original, copy)
        return self.run([os.path.join(copy, UNINSTALLER), "/S"] + folder_words("_?=", folder))

    def entry(self):
        """The uninstall entry's values, or None when there is none."""
        code, text = self.run(["reg", "query", UNINSTALL_KEY])
        if code != 0:
            return None
        values = {}
        for line in text.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2] if len(parts) == 3 else ""
        return values


def check_installed(inst, folder_unix, folder, dlls, version):
    faults = []
    for name, dll in dlls.items():
        sep = os.path.join(folder_unix, name + ".sep")
        if not os.path.isfile(sep):
            faults.append(f"{name}.sep is missing in {folder}")
        elif not filecmp.cmp(sep, dll, shallow=False):
            faults.append(f"{name}.sep differs from {dll}")
    if not os.path.isfile(os.path.join(folder_unix, UNINSTALLER)):
        faults.append(f"no {UNINSTALLER} in {folder}")
    entry = inst.entry()
    if entry is None:
        return faults + [f"no uninstall entry {UNINSTALL_KEY}"]
    expected = {"DisplayVersion": version, "InstallLocation": folder,
                "UninstallString": f'"{folder}\\{UNINSTALLER}"'}
    for key, value in expected.items():
        if entry.get(key, "").lower() != value.lower():
            faults.append(f"the uninstall entry's {key} is {entry.get(key)!r}, not {value!r}")
    for key in ("DisplayName", "Publisher"):
        if not entry.get(key):
            faults.append(f"the uninstall entry has no {key}")
    return faults


def check_loads(inst, abi_loader, folder, name):
    if not abi_loader:
        print("skipped: loading an installed module through the ABI loader (abi_loader is not built)")
        return []
    code, text = inst.run([abi_loader, "check", f"{folder}\\{name}.sep"])
    print(f"abi_loader check {name}.sep: exit code {code}: {text.splitlines()[-1] if text else ''}")
    return [] if code == 0 else [f"the ABI loader rejects the installed {name}.sep: {text}"]


def check_uninstalled(inst, folder_unix, dlls):
    faults = [f"{n} is still there after the uninstall" for n in
              [name + ".sep" for name in dlls] + [UNINSTALLER]
              if os.path.isfile(os.path.join(folder_unix, n))]
    if inst.entry() is not None:
        faults.append(f"the uninstall entry {UNINSTALL_KEY} is still there")
    return faults


def install_and_uninstall(inst, case, folder_unix, folder, given, dlls, version, abi_loader):
    """A good install into FOLDER (given with /D=, or the default one), one module loaded
    through ABI_LOADER (None: not in this case), then the uninstall. -> faults."""
    foreign = os.path.join(folder_unix, "other_maker.sep")
    made_by_test = os.path.isdir(folder_unix)
    if made_by_test:
        with open(foreign, "w") as f:
            f.write("another maker's module")
    code, text = inst.install(folder if given else None)
    if code != 0:
        return [f"{case}: the install failed with exit code {code}: {text}"]
    faults = check_installed(inst, folder_unix, folder, dlls, version)
    if abi_loader is not None:
        faults += check_loads(inst, abi_loader, folder, next(iter(dlls)))
    code, text = inst.uninstall(folder_unix, folder)
    if code != 0:
        faults.append(f"the uninstall failed with exit code {code}: {text}")
    faults += check_uninstalled(inst, folder_unix, dlls)
    if made_by_test and not os.path.isfile(foreign):
        faults.append("the uninstall removed another maker's module")
    if not made_by_test and os.path.isdir(folder_unix):
        faults.append("the uninstall left the folder the installer made")
    print(f"{case}: {folder}: {len(dlls)} modules installed and removed, {len(faults)} faults")
    return [f"{case}: {f}" for f in faults]


def check_refused(inst, case, folder):
    """An install that must stop with a report naming FOLDER. -> (faults, report)."""
    code, text = inst.install(folder)
    faults = []
    if code != 2:
        faults.append(f"exit code {code}, not 2")
    if folder.lower() not in text.lower():
        faults.append(f"no report naming the folder on standard error: {text!r}")
    print(f"{case}: exit code {code}: {text[:160]}")
    return [f"{case}: {f}" for f in faults], text


def check_two_installs(inst, root, dlls):
    """Two folders installed, as for SynthEdit 1.1 and 1.2 side by side: the entry is the last
    one's, and the first one's uninstaller leaves it. -> faults."""
    case = "two folders"
    folders = [os.path.join(root, n) for n in ("first", "second")]
    for f in folders:
        code, text = inst.install(windows_path(f))
        if code != 0:
            return [f"{case}: the install into {f} failed with exit code {code}: {text}"]
    faults = []
    code, text = inst.uninstall(folders[0], windows_path(folders[0]))
    if code != 0:
        faults.append(f"the first folder's uninstall failed with exit code {code}: {text}")
    faults += [f"{n}.sep stayed in the first folder" for n in dlls
               if os.path.exists(os.path.join(folders[0], n + ".sep"))]
    location = (inst.entry() or {}).get("InstallLocation", "")
    if location.lower() != windows_path(folders[1]).lower():
        faults.append(f"after the first folder's uninstall the entry names {location!r}, "
                      "not the second folder")
    code, text = inst.uninstall(folders[1], windows_path(folders[1]))
    if code != 0:
        faults.append(f"the second folder's uninstall failed with exit code {code}: {text}")
    faults += check_uninstalled(inst, folders[1], dlls)
    print(f"{case}: {len(faults)} faults")
    return [f"{case}: {f}" for f in faults]


def check_held_module(inst, root, dlls):
    """A module the uninstaller cannot remove (made immutable: Wine then deletes nothing and
    reports success, as Windows can leave a file another program holds): reported with exit
    code 2, the other modules removed, the entry kept; a second run, once it is free, ends the
    job. -> faults."""
    case, held, name = "a module it cannot remove", os.path.join(root, "held"), next(iter(dlls))
    code, text = inst.install(windows_path(held))
    if code != 0:
        return [f"{case}: the install failed with exit code {code}: {text}"]
    sep = os.path.join(held, name + ".sep")
    faults = []
    if subprocess.run(["chattr", "+i", sep], capture_output=True).returncode != 0:
        print(f"skipped: {case} (chattr +i is not possible here)")
    else:
        try:
            code, text = inst.uninstall(held, windows_path(held))
        finally:
            subprocess.run(["chattr", "-i", sep], check=True)
        print(f"{case}: exit code {code}: {text[:160]}")
        if code != 2:
            faults.append(f"exit code {code}, not 2")
        if f"{name}.sep" not in text:
            faults.append(f"no report naming {name}.sep on standard error: {text!r}")
        faults += [f"{n}.sep stayed" for n in dlls
                   if n != name and os.path.exists(os.path.join(held, n + ".sep"))]
        if inst.entry() is None:
            faults.append("the entry went, with a module left behind")
    code, text = inst.uninstall(held, windows_path(held))
    if code != 0:
        faults.append(f"the second uninstall failed with exit code {code}: {text}")
    faults += check_uninstalled(inst, held, dlls)
    return [f"{case}: {f}" for f in faults]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--installer", required=True)
    ap.add_argument("--version", required=True, help="the version the entry must carry")
    ap.add_argument("--dlls", required=True, help="comma-separated: every deliverable's DLL")
    ap.add_argument("--abi-loader", default="", help="abi_loader.exe; empty: that step is skipped")
    a = ap.parse_args()
    dlls = {os.path.splitext(os.path.basename(p))[0]: os.path.abspath(p)
            for p in a.dlls.split(",") if p}
    for path in [a.installer] + list(dlls.values()):
        if not os.path.isfile(path):
            print(f"FAULT: {path} does not exist (build it first; the installer needs makensis)")
            return 1

    faults = []
    with tempfile.TemporaryDirectory(prefix="zr-wine-installer-") as root, Wine(root) as wine:
        inst = Installer(os.path.abspath(a.installer), root, wine.env)
        # A SynthEdit 1.1 modules folder (a space in its path, another maker's module in it),
        # then the default folder of SynthEdit 1.2 and later, which the installer makes.
        own = os.path.join(root, "SynthEdit 1.1", "modules")
        os.makedirs(own)
        faults += install_and_uninstall(inst, "given folder", own, windows_path(own), True,
                                        dlls, a.version, a.abi_loader)
        default_unix = os.path.join(wine.env["WINEPREFIX"], "drive_c", "Program Files",
                                    "Common Files", "SynthEdit", "Modules")
        faults += install_and_uninstall(inst, "default folder", default_unix, DEFAULT_FOLDER,
                                        False, dlls, a.version, None)
        faults += check_two_installs(inst, root, dlls)

        # Folders it cannot use: nothing written, no entry.
        blocker = os.path.join(root, "blocker")
        open(blocker, "w").close()
        for case, folder in [("a path through a file", windows_path(blocker) + r"\Modules"),
                             ("a folder it cannot make", windows_path(root) + "\\" + "m" * 300)]:
            case_faults, _ = check_refused(inst, case, folder)
            if inst.entry() is not None:
                case_faults.append(f"{case}: an uninstall entry was written")
            faults += case_faults
        if not os.path.isfile(blocker):
            faults.append("a path through a file: the file was replaced")

        # A module it cannot write: the report names it; the uninstaller, written first, removes
        # what landed and leaves the folder that stood in the way.
        taken = os.path.join(root, "taken")
        name = list(dlls)[-1]
        os.makedirs(os.path.join(taken, name + ".sep"))
        case_faults, text = check_refused(inst, "a module it cannot write", windows_path(taken))
        if f"{name}.sep" not in text:
            case_faults.append(f"a module it cannot write: the report does not name {name}.sep")
        code, text = inst.uninstall(taken, windows_path(taken))
        if code != 0:
            case_faults.append(f"a module it cannot write: the uninstall failed ({code}): {text}")
        case_faults += [f"a module it cannot write: {f}" for f in
                        check_uninstalled(inst, taken, {n: "" for n in dlls if n != name})]
        if not os.path.isdir(os.path.join(taken, name + ".sep")):
            case_faults.append(f"a module it cannot write: the folder {name}.sep was removed")
        faults += case_faults
        faults += check_held_module(inst, root, dlls)

    for f in faults:
        print("FAULT: " + f)
    print(f"installer: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
