#!/usr/bin/env python3
"""Checks one binary of a Windows build with the cross binutils' objdump.

- It is a 32-bit x86 PE file (--format pei-x86-64: a 64-bit one).
- It imports no DLL but the system's own (KERNEL32.dll and msvcrt.dll): the compiler's
  runtime is linked in statically, so a user copies nothing but the file itself.
- With --export NAME: it exports NAME exactly as written (no leading underscore, no @N suffix).
- With --object FILE: the object file's code does no x87 arithmetic (double arithmetic runs
  on SSE2; x87 loads and stores remain, as the 32-bit calling convention returns floats on
  the x87 stack).
"""
import argparse
import re
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}
# x87 instructions that compute, as objdump spells them (AT&T: optional s/l/p/r suffixes).
X87_ARITHMETIC = re.compile(
    r"\tf(add|sub|subr|mul|div|divr|sqrt|sin|cos|sincos|prem|prem1|scale|patan|ptan|"
    r"2xm1|yl2x|yl2xp1|rndint|iadd|isub|isubr|imul|idiv|idivr)[slpr]*\b")


def objdump(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def exported_names(private_headers):
    # The export table ends the "[Ordinal/Name Pointer] Table" section: lines "[   0] name".
    names = []
    in_table = False
    for line in private_headers.splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            in_table = True
            continue
        if in_table:
            m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s*$", line)
            if m:
                names.append(m.group(1))
            elif line.strip():
                in_table = False
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--format", default="pei-i386", help="objdump's name of the file format")
    ap.add_argument("--export", action="append", default=[])
    ap.add_argument("--object", action="append", default=[])
    ap.add_argument("--objects", default="", help="object files separated by '|'")
    a = ap.parse_args()
    a.object += [o for o in a.objects.split("|") if o]

    faults = []
    header = objdump(a.objdump, "-f", a.binary)
    if f"file format {a.format}" not in header:
        faults.append(f"not a {a.format} file:\n" + header)

    private = objdump(a.objdump, "-p", a.binary)
    imports = re.findall(r"DLL Name: (\S+)", private)
    if not imports:
        faults.append("no import table found")
    for dll in imports:
        if dll.lower() not in SYSTEM_DLLS:
            faults.append(f"imports {dll}, which is not a system DLL")

    exports = exported_names(private)
    for name in a.export:
        if name not in exports:
            faults.append(f"does not export '{name}' undecorated (exports: {exports})")
    # Exactly the named exports: a library exports its faces and nothing else.
    if a.export and sorted(exports) != sorted(a.export):
        faults.append(f"exports {exports}, where only {a.export} belong")

    for obj in a.object:
        code = objdump(a.objdump, "-d", obj)
        hits = [l.strip() for l in code.splitlines() if X87_ARITHMETIC.search(l)]
        if hits:
            faults.append(f"{obj}: {len(hits)} x87 arithmetic instructions, e.g. {hits[:3]}")

    print(f"{a.binary}: imports {imports}; exports {exports}; {len(a.object)} object files checked")
    for f in faults:
        print("FAULT: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
