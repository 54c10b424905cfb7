#!/usr/bin/env python3
"""Runs the Windows installer (zr-modules-setup.exe) and its uninstaller silently under Wine, in
a fresh 32-bit or 64-bit prefix, each command line exactly as a user or a script types it (from
a batch file, so that spaces and quotes reach the program unchanged), and checks what they did:

- installs with /S into a folder given with /D= (one already holding another maker's module) and
  into the default folders: every NAME.sep there equal to the stripped file the build ships and,
  in a 64-bit prefix only, every NAME.sem in 64-bit SynthEdit's folder and its help page in that
  folder's help folder, never both kinds in one folder; the uninstaller beside the .sep files; the entry with its name, version, publisher,
  folders and commands; installed modules loaded as users get them: the ABI loader's check of an
  installed .sep, and renders of an installed .sep (and .sem) equal to the build's unstripped
  library's;
- the entry's QuietUninstallString, run as it stands, returns only when done: exit code 0, and
  every module and the entry gone by then; once every program has ended, the uninstaller itself
  and every folder the installer made are gone too, and a folder holding another file, and
  another maker's module, stay. The plain UninstallString with /S (NSIS's own way, which returns
  at once) ends the same. After installs into two folders the first one's uninstall leaves the
  second one's entry and the 64-bit modules. A module it cannot remove is reported with exit
  code 2 and the entry kept for another run; an argument it does not know is refused;
- the folder arguments, a table: a trailing backslash, forward slashes, lower-case switches,
  quotes, "." and ".." parts install where the user meant; a relative path, a drive's root, a
  character no name may hold, an unknown argument, a path through a file, a folder that cannot
  be made and (64-bit) 64-bit SynthEdit's folder for the .sep files are refused with exit code 2
  and a line on standard error naming the cause, leaving no file and no entry;
- a module whose name a folder holds: reported, and the uninstaller, written first, removes what
  landed.
"""
import argparse
import array
import filecmp
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_compare import Wine, verdict  # noqa: E402

UNINSTALLER = "zr-modules-uninstall.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\zr-modules"
HOST_FOLDER = r"Common Files\SynthEdit\Modules"
TIMEOUT_S = 120
# The installed module rendered beside the build's own library, and its pins.
RENDERED = ("audio_osc_a", ["--pin", "Active=ON", "--pin", "Pitch=6", "--seconds", "0.2"])
# What the installer keeps of each folder it installed into: removed by the last uninstall.
PRODUCT_KEY = r"HKLM\Software\zr-modules"


def windows_path(unix_path):
    """Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


class Prefix(Wine):
    """A fresh prefix of ARCH whose server keeps its default short life, so that `wineserver -w`
    returns as soon as every program started in it has ended."""

    def __init__(self, root, arch):
        super().__init__(root, arch, persistent=False)
        self.drive_c = os.path.join(self.env["WINEPREFIX"], "drive_c")

    def unix(self, path):
        """C:\\... in the prefix, Z:\\... on the Unix root."""
        drive, rest = path[0].upper(), path[2:].replace("\\", "/").lstrip("/")
        return os.path.join(self.drive_c if drive == "C" else "/", rest)

    def wait_all(self):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=TIMEOUT_S)

    def run(self, command, cwd=None):
        """Runs COMMAND under Wine -> (exit code or None on a timeout, standard error and
        output). The output goes through a file, not a pipe: a server that the command starts
        would hold a pipe open until it ends, and the run would wait for it."""
        with tempfile.TemporaryFile() as out:
            try:
                code = subprocess.run(["wine", *command], env=self.env, cwd=cwd, stdout=out, stderr=out,
                                      timeout=TIMEOUT_S).returncode
            except subprocess.TimeoutExpired:
                code = None
            out.seek(0)
            text = out.read().decode(errors="replace").replace("\r\n", "\n").strip()
        return code, text if code is not None else f"no end within {TIMEOUT_S} s: {command}: {text}"


class Installer:
    def __init__(self, setup, root, prefix, win64):
        self.setup, self.root, self.prefix, self.win64 = windows_path(setup), root, prefix, win64
        # The .sep files' default folder is 32-bit SynthEdit's; the .sem files' is 64-bit
        # SynthEdit's, on 64-bit Windows only (in a 32-bit prefix it is the same folder, and
        # must get no .sem file).
        self.default_sep = (r"C:\Program Files (x86)" if win64 else r"C:\Program Files") + "\\" + HOST_FOLDER
        self.folder64 = "C:\\Program Files\\" + HOST_FOLDER

    def run_line(self, line):
        """Runs LINE as typed -> (exit code, standard error and output)."""
        bat = os.path.join(self.root, "run.bat")
        with open(bat, "wb") as f:
            f.write(f"@{line}\r\n@exit /b %errorlevel%\r\n".encode())
        return self.prefix.run(["cmd", "/c", windows_path(bat)], cwd=self.root)

    def install(self, arguments="/S"):
        return self.run_line(f'"{self.setup}" {arguments}')

    def entry(self):
        """The uninstall entry's values (in the 32-bit view, where a 32-bit installer writes
        it), or None when there is none."""
        code, text = self.prefix.run(["reg", "query", UNINSTALL_KEY, "/reg:32"])
        if code != 0:
            return None
        values = {}
        for line in text.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2] if len(parts) == 3 else ""
        return values

    def uninstall(self, how="quiet", folder=None):
        """The entry's QuietUninstallString ("quiet"), its UninstallString with /S ("plain"),
        or the documented command for FOLDER ("folder") -> (exit code, output)."""
        if how == "folder":
            return self.run_line(f'"{folder}\\{UNINSTALLER}" /S _?={folder}')
        entry = self.entry() or {}
        line = entry.get("QuietUninstallString") if how == "quiet" else entry.get("UninstallString")
        if not line:
            return None, f"the entry has no {how} uninstall command: {entry}"
        return self.run_line(line if how == "quiet" else line + " /S")

    def sems_in(self, folder):
        return glob.glob(os.path.join(self.prefix.unix(folder), "*.sem"))


def compare_file(path, expected, what):
    if not os.path.isfile(path):
        return [f"{what} is missing: {path}"]
    if not filecmp.cmp(path, expected, shallow=False):
        return [f"{what} differs from the shipped {expected}"]
    return []


def check_installed(inst, folder, shipped, version):
    """Every module of each kind where it belongs, the uninstaller and the entry. -> faults."""
    seps, sems, help_pages = shipped
    unix = inst.prefix.unix(folder)
    faults = []
    for name, path in seps.items():
        faults += compare_file(os.path.join(unix, name + ".sep"), path, f"{name}.sep")
    if inst.win64:
        for name, path in sems.items():
            faults += compare_file(os.path.join(inst.prefix.unix(inst.folder64), name + ".sem"), path,
                                   f"{name}.sem")
        for name, path in help_pages.items():
            faults += compare_file(os.path.join(inst.prefix.unix(inst.folder64), "help", name + ".htm"), path,
                                   f"the help page {name}.htm")
    elif os.path.exists(os.path.join(inst.prefix.unix(inst.folder64), "help")):
        faults.append("a help folder for 64-bit modules on 32-bit Windows")
        if glob.glob(os.path.join(inst.prefix.unix(inst.folder64), "*.sep")):
            faults.append(f"a .sep file in 64-bit SynthEdit's folder {inst.folder64}")
    # No .sem beside the .sep files, nor in a 32-bit prefix anywhere (its "64-bit" folder is
    # 32-bit SynthEdit's).
    for f in [folder] if inst.win64 else [folder, inst.folder64]:
        if inst.sems_in(f):
            faults.append(f"a .sem file in {f}, a folder of 32-bit modules")
    if not os.path.isfile(os.path.join(unix, UNINSTALLER)):
        faults.append(f"no {UNINSTALLER} in {folder}")
    entry = inst.entry()
    if entry is None:
        return faults + [f"no uninstall entry {UNINSTALL_KEY}"]
    expected = {"DisplayVersion": version, "InstallLocation": folder,
                "UninstallString": f'"{folder}\\{UNINSTALLER}"',
                "QuietUninstallString": f'"{folder}\\{UNINSTALLER}" /S _?={folder}'}
    if inst.win64:
        expected["InstallLocation64"] = inst.folder64
    for key, value in expected.items():
        if value is not None and entry.get(key, "").lower() != value.lower():
            faults.append(f"the uninstall entry's {key} is {entry.get(key)!r}, not {value!r}")
    if not inst.win64 and "InstallLocation64" in entry:
        faults.append("the entry names a 64-bit folder on 32-bit Windows")
    for key in ("DisplayName", "Publisher"):
        if not entry.get(key):
            faults.append(f"the uninstall entry has no {key}")
    return faults


def check_gone(inst, folder, shipped, uninstaller_too):
    """No module of this install left (and no uninstaller), and no entry. -> faults."""
    seps, sems, help_pages = shipped
    left = [os.path.join(inst.prefix.unix(folder), n + ".sep") for n in seps]
    if inst.win64:
        left += [os.path.join(inst.prefix.unix(inst.folder64), n + ".sem") for n in sems]
        left += [os.path.join(inst.prefix.unix(inst.folder64), "help", n + ".htm") for n in help_pages]
    if uninstaller_too:
        left.append(os.path.join(inst.prefix.unix(folder), UNINSTALLER))
    faults = [f"{os.path.basename(p)} is still there after the uninstall" for p in left if os.path.exists(p)]
    if inst.entry() is not None:
        faults.append(f"the uninstall entry {UNINSTALL_KEY} is still there")
    return faults


def render_equal(inst, modhost, installed, built, work):
    """INSTALLED (in the prefix) and BUILT, rendered by MODHOST alike, must give the same
    file. -> faults."""
    os.makedirs(work, exist_ok=True)
    outs = []
    for i, library in enumerate((installed, built)):
        out = f"render{i}.f32"
        code, text = inst.prefix.run([modhost, "render", library, *RENDERED[1], "--out", out], cwd=work)
        if code != 0:
            return [f"modhost render {library}: exit code {code}: {text}"]
        outs.append(os.path.join(work, out))
    if not filecmp.cmp(*outs, shallow=False):
        return [f"the installed {installed} renders other samples than the build's {built}"]
    samples = array.array("f")
    with open(outs[0], "rb") as f:
        samples.frombytes(f.read())
    if not any(samples):
        return [f"the render of {installed} is silent: it shows nothing of the module"]
    print(f"rendered the installed {installed}: the same samples as the build's library")
    return []


def check_loads(inst, tools, folder):
    """The installed, stripped modules as users get them: one .sep through the ABI loader, one
    .sep (and in a 64-bit prefix one .sem) rendered like the build's library. -> faults."""
    name = RENDERED[0]
    sep = f"{folder}\\{name}.sep"
    faults = []
    if tools.abi_loader:
        code, text = inst.prefix.run([tools.abi_loader, "check", sep])
        print(f"abi_loader check {name}.sep: exit code {code}: {text.splitlines()[-1] if text else ''}")
        if code != 0:
            faults.append(f"the ABI loader rejects the installed {name}.sep: {text}")
    else:
        print("skipped: the installed module through the ABI loader (abi_loader is not built)")
    work = os.path.join(inst.root, "renders")
    faults += render_equal(inst, tools.win_modhost, sep, windows_path(tools.dlls[name]), work)
    if inst.win64:
        faults += render_equal(inst, tools.win64_modhost, f"{inst.folder64}\\{name}.sem",
                               windows_path(tools.built_sems[name]), work)
    return faults


def install_and_uninstall(inst, case, folder, given, shipped, tools, how, made, kept):
    """A good install into FOLDER (given with /D=, or the default one), its modules loaded when
    TOOLS is given, then the uninstall HOW; MADE: the folders the installer made, which must go;
    KEPT: paths that must stay. -> faults."""
    code, text = inst.install(f"/S /D={folder}" if given else "/S")
    if code != 0:
        return [f"{case}: the install failed with exit code {code}: {text}"]
    faults = check_installed(inst, folder, shipped, tools.version)
    if tools.load:
        faults += check_loads(inst, tools, folder)
    if how == "quiet":
        # The documented command's own result, before anything else has had time to run.
        code, text = inst.run_line(f'"{folder}\\{UNINSTALLER}" /S /bogus _?={folder}')
        if code != 2 or "/bogus" not in text:
            faults.append(f"an unknown argument to the uninstaller: exit code {code}, report {text!r}")
        code, text = inst.uninstall("quiet")
        if code != 0:
            faults.append(f"the uninstall failed with exit code {code}: {text}")
        faults += [f"when the uninstaller returned: {f}" for f in check_gone(inst, folder, shipped, False)]
    else:
        code, text = inst.uninstall(how)
        if code != 0:
            faults.append(f"the uninstall failed with exit code {code}: {text}")
    inst.prefix.wait_all()
    faults += check_gone(inst, folder, shipped, True)
    faults += [f"the folder {p} the installer made is still there" for p in made if os.path.exists(p)]
    faults += [f"{p} is gone" for p in kept if not os.path.exists(p)]
    print(f"{case}: {folder}: installed, uninstalled ({how}), {len(faults)} faults")
    return [f"{case}: {f}" for f in faults]


def check_refused(inst, case, arguments, words, leaves_nothing=True):
    """An install that must stop with a report holding WORDS, leaving nothing (when
    LEAVES_NOTHING). -> (faults, report)."""
    code, text = inst.install(arguments)
    faults = []
    if code != 2:
        faults.append(f"exit code {code}, not 2")
    faults += [f"no report naming {w!r} on standard error: {text!r}" for w in words
               if w.lower() not in text.lower()]
    if leaves_nothing and inst.entry() is not None:
        faults.append("an uninstall entry was written")
    for f in (inst.default_sep, inst.folder64) if leaves_nothing else ():
        if os.path.exists(inst.prefix.unix(f)):
            faults.append(f"the folder {f} was made")
    print(f"{case}: exit code {code}: {text[:200]}")
    return [f"{case}: {f}" for f in faults], text


def folder_arguments(inst, root, shipped):
    """What a user types after /D=, and the switches: each accepted one installs where the user
    meant, each refused one names its cause. -> faults."""
    r = windows_path(root)
    faults = []
    blocker = os.path.join(root, "blocker")
    open(blocker, "w").close()
    refused = [
        ("a relative path", r"/S /D=relative\Modules", [r"relative\Modules", "not a full path"]),
        ("a drive's root", "/S /D=Z:\\", ["root of a drive"]),
        ("a character no name may hold", f"/S /D={r}\\a?b", ["character ?"]),
        ("an unknown argument", "/S /X", ["unknown argument /X"]),
        ("/D without =", f"/S /D {r}\\x", ["unknown argument /D"]),
        ("a switch after /D=", f"/S /D={r}\\late /NCRC", ["/D= must come last"]),
        ("a path through a file", f"/S /D={r}\\blocker\\Modules", [f"{r}\\blocker is a file"]),
        ("a folder it cannot make", f"/S /D={r}\\{'m' * 300}", ["could not make the folder"]),
    ]
    if inst.win64:
        refused.append(("64-bit SynthEdit's folder for the .sep files", f"/S /D={inst.folder64}",
                        ["64-bit SynthEdit's folder"]))
    for case, arguments, words in refused:
        faults += check_refused(inst, case, arguments, words)[0]
    if not os.path.isfile(blocker):
        faults.append("a path through a file: the file was replaced")

    accepted = [
        ("a trailing backslash", f"/S /D={r}\\ZR Mods\\", "ZR Mods"),
        ("forward slashes", f"/S /D=Z:{root}/fwd/slash", "fwd/slash"),
        ("lower-case switches", f"/s /d={r}\\lower", "lower"),
        ("quotes around the folder", f'/S /D="{r}\\quoted dir"', "quoted dir"),
        ("quotes around the switch", f'/S "/D={r}\\quoted switch"', "quoted switch"),
        ('"." and ".." parts', f"/S /D={r}\\dots\\.\\x\\..\\y", "dots/y"),
    ]
    made = []
    for case, arguments, meant in accepted:
        meant_unix = os.path.join(root, meant)
        meant_windows = windows_path(meant_unix)
        code, text = inst.install(arguments)
        if code != 0:
            faults.append(f"{case}: {arguments}: exit code {code}: {text}")
            continue
        case_faults = check_installed(inst, meant_windows, shipped, None)
        code, text = inst.uninstall("quiet")
        if code != 0:
            case_faults.append(f"the uninstall failed with exit code {code}: {text}")
        print(f"{case}: {arguments} -> {meant_windows}: {len(case_faults)} faults")
        faults += [f"{case}: {f}" for f in case_faults]
        made.append(os.path.join(root, meant.split("/")[0]))
    inst.prefix.wait_all()
    faults += [f"the folder {p} the installer made is still there after its uninstall" for p in made
               if os.path.exists(p)]
    return faults


def check_two_installs(inst, root, shipped):
    """Two folders installed, as for SynthEdit 1.1 and 1.2 side by side: the entry is the last
    one's, and the first one's uninstaller leaves it and the 64-bit modules. -> faults."""
    case = "two folders"
    folders = [windows_path(os.path.join(root, n)) for n in ("first", "second")]
    for f in folders:
        code, text = inst.install(f"/S /D={f}")
        if code != 0:
            return [f"{case}: the install into {f} failed with exit code {code}: {text}"]
    faults = []
    code, text = inst.uninstall("folder", folders[0])
    if code != 0:
        faults.append(f"the first folder's uninstall failed with exit code {code}: {text}")
    faults += [f"{n}.sep stayed in the first folder" for n in shipped[0]
               if os.path.exists(os.path.join(inst.prefix.unix(folders[0]), n + ".sep"))]
    location = (inst.entry() or {}).get("InstallLocation", "")
    if location.lower() != folders[1].lower():
        faults.append(f"after the first folder's uninstall the entry names {location!r}, not the second folder")
    if inst.win64 and len(inst.sems_in(inst.folder64)) != len(shipped[1]):
        faults.append("the first folder's uninstall removed the 64-bit modules the second one's entry owns")
    code, text = inst.uninstall("quiet")
    if code != 0:
        faults.append(f"the second folder's uninstall failed with exit code {code}: {text}")
    inst.prefix.wait_all()
    faults += check_gone(inst, folders[1], shipped, True)
    faults += [f"the folder {f} is still there" for f in folders if os.path.exists(inst.prefix.unix(f))]
    print(f"{case}: {len(faults)} faults")
    return [f"{case}: {f}" for f in faults]


def check_held_module(inst, root, shipped):
    """A module the uninstaller cannot remove (made immutable: Wine then deletes nothing and
    reports success, as Windows can leave a file another program holds): the documented command
    reports it with exit code 2, the other modules removed, the entry kept; a second run, once
    it is free, ends the job. -> faults."""
    case, held, name = "a module it cannot remove", os.path.join(root, "held"), next(iter(shipped[0]))
    folder = windows_path(held)
    code, text = inst.install(f"/S /D={folder}")
    if code != 0:
        return [f"{case}: the install failed with exit code {code}: {text}"]
    sep = os.path.join(held, name + ".sep")
    faults = []
    if subprocess.run(["chattr", "+i", sep], capture_output=True).returncode != 0:
        print(f"skipped: {case} (chattr +i is not possible here)")
    else:
        try:
            code, text = inst.uninstall("quiet")
        finally:
            subprocess.run(["chattr", "-i", sep], check=True)
        print(f"{case}: exit code {code}: {text[:160]}")
        if code != 2:
            faults.append(f"exit code {code}, not 2")
        if f"{name}.sep" not in text:
            faults.append(f"no report naming {name}.sep on standard error: {text!r}")
        faults += [f"{n}.sep stayed" for n in shipped[0]
                   if n != name and os.path.exists(os.path.join(held, n + ".sep"))]
        if inst.entry() is None:
            faults.append("the entry went, with a module left behind")
    code, text = inst.uninstall("quiet")
    if code != 0:
        faults.append(f"the second uninstall failed with exit code {code}: {text}")
    inst.prefix.wait_all()
    faults += check_gone(inst, folder, shipped, True)
    return [f"{case}: {f}" for f in faults]


def check_taken_name(inst, root, shipped):
    """A module it cannot write: the report names it; the uninstaller, written first, removes
    what landed and leaves the folder that stood in the way. -> faults."""
    case = "a module it cannot write"
    taken = os.path.join(root, "taken")
    name = list(shipped[0])[-1]
    os.makedirs(os.path.join(taken, name + ".sep"))
    # The entry and the folders stay, for the uninstall.
    faults, text = check_refused(inst, case, f"/S /D={windows_path(taken)}", [f"{name}.sep"], False)
    code, text = inst.uninstall("folder", windows_path(taken))
    if code != 0:
        faults.append(f"{case}: the uninstall failed ({code}): {text}")
    inst.prefix.wait_all()
    left = ({n: "" for n in shipped[0] if n != name}, shipped[1], shipped[2])
    faults += [f"{case}: {f}" for f in check_gone(inst, windows_path(taken), left, True)]
    if not os.path.isdir(os.path.join(taken, name + ".sep")):
        faults.append(f"{case}: the folder {name}.sep was removed")
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--installer", required=True)
    ap.add_argument("--version", required=True, help="the version the entry must carry")
    ap.add_argument("--arch", choices=("win32", "win64"), default="win32", help="the Wine prefix's")
    ap.add_argument("--seps", required=True, help="comma-separated: every shipped (stripped) NAME.sep")
    ap.add_argument("--sems", required=True, help="comma-separated: every shipped (stripped) NAME.sem")
    ap.add_argument("--help-pages", required=True, help="comma-separated: every .sem's help page")
    ap.add_argument("--dlls", required=True, help="comma-separated: the 32-bit build's DLLs")
    ap.add_argument("--built-sems", required=True, help="comma-separated: the 64-bit build's NAME.sem")
    ap.add_argument("--win-modhost", required=True, help="the 32-bit build's modhost.exe")
    ap.add_argument("--win64-modhost", required=True, help="the 64-bit build's modhost.exe")
    ap.add_argument("--abi-loader", default="", help="abi_loader.exe; empty: that step is skipped")
    a = ap.parse_args()

    def by_name(paths):
        return {os.path.splitext(os.path.basename(p))[0]: os.path.abspath(p) for p in paths.split(",") if p}
    shipped = (by_name(a.seps), by_name(a.sems), by_name(a.help_pages))
    tools = argparse.Namespace(version=a.version, abi_loader=a.abi_loader, load=True,
                               win_modhost=a.win_modhost, win64_modhost=a.win64_modhost,
                               dlls=by_name(a.dlls), built_sems=by_name(a.built_sems))
    for path in [a.installer, a.win_modhost, a.win64_modhost, *shipped[0].values(), *shipped[1].values(),
                 *shipped[2].values(),
                 *tools.dlls.values(), *tools.built_sems.values()]:
        if not os.path.isfile(path):
            print(f"FAULT: {path} does not exist (make dll builds it; the installer needs makensis)")
            return 1
    no_load = argparse.Namespace(**{**vars(tools), "load": False})

    faults = []
    with tempfile.TemporaryDirectory(prefix="zr-wine-installer-") as root, Prefix(root, a.arch) as prefix:
        inst = Installer(os.path.abspath(a.installer), root, prefix, a.arch == "win64")
        faults += folder_arguments(inst, root, shipped)

        # A SynthEdit 1.1 modules folder (a space in its path, another maker's module in it): it
        # stays, and so does that module.
        own = os.path.join(root, "SynthEdit 1.1", "modules")
        os.makedirs(own)
        foreign = os.path.join(own, "other_maker.sep")
        with open(foreign, "w") as f:
            f.write("another maker's module")
        made64 = [os.path.join(prefix.drive_c, "Program Files", "Common Files", "SynthEdit")] if inst.win64 else []
        faults += install_and_uninstall(inst, "given folder", windows_path(own), True, shipped, tools,
                                        "quiet", made64, [own, foreign])
        # The default folders, which the installer makes with their "SynthEdit" parents.
        default_made = [os.path.dirname(prefix.unix(inst.default_sep))] + made64
        faults += install_and_uninstall(inst, "default folders", inst.default_sep, False, shipped, tools,
                                        "quiet", default_made, [os.path.dirname(default_made[0])])
        # NSIS's own way, with parents the installer makes.
        parents = os.path.join(root, "new parent", "deeper", "Modules")
        faults += install_and_uninstall(inst, "plain uninstall, new parents", windows_path(parents), True,
                                        shipped, no_load, "plain", [os.path.join(root, "new parent")] + made64,
                                        [root])
        # Folders it made that hold another file by the time of the uninstall stay.
        kept_parent = os.path.join(root, "kept")
        note = os.path.join(kept_parent, "notes.txt")
        code, text = inst.install(f"/S /D={windows_path(os.path.join(kept_parent, 'Modules'))}")
        if code != 0:
            faults.append(f"a made folder holding another file: the install failed ({code}): {text}")
        else:
            with open(note, "w") as f:
                f.write("the user's")
            kept = [note]
            if inst.win64:
                kept.append(os.path.join(made64[0], "readme.txt"))
                with open(kept[-1], "w") as f:
                    f.write("another maker's")
            code, text = inst.uninstall("quiet")
            prefix.wait_all()
            case_faults = [] if code == 0 else [f"exit code {code}: {text}"]
            case_faults += [f"{p} is gone" for p in kept if not os.path.exists(p)]
            gone = [os.path.join(kept_parent, "Modules")] + ([prefix.unix(inst.folder64)] if inst.win64 else [])
            case_faults += [f"{p} is still there" for p in gone if os.path.exists(p)]
            print(f"a made folder holding another file: {len(case_faults)} faults")
            faults += [f"a made folder holding another file: {f}" for f in case_faults]
            for p in kept[1:]:
                os.remove(p)
                os.rmdir(os.path.dirname(p))

        faults += check_two_installs(inst, root, shipped)
        faults += check_taken_name(inst, root, shipped)
        faults += check_held_module(inst, root, shipped)
        if prefix.run(["reg", "query", PRODUCT_KEY, "/reg:32"])[0] == 0:
            faults.append(f"after the last uninstall the key {PRODUCT_KEY} is still there")

    return verdict(faults, f"installer ({a.arch} prefix)")


if __name__ == "__main__":
    sys.exit(main())
