#!/usr/bin/python3
"""Makes one deliverable's relocatable WebAssembly object (the output of `wasm-ld -r` over all
its objects) keep its symbols to itself, as its shared library does natively.

Every symbol the object defines becomes local, except the ones named by --export (renamed
OLD=NEW, so that each deliverable's makeModule gets a name of its own) and by --keep (left
global, such as the C++ exception tag that the runtime's throw and every catch must share).
Its COMDAT groups are dropped too: `wasm-ld -r` has already picked one copy of each inline
function inside the deliverable, and a group left in place would let the final link discard
this deliverable's copy in favour of another deliverable's.

With --isolate-from FILE..., it fails when a symbol the deliverable leaves undefined is defined
by one of those objects or archives (the host's own): natively the library would not load,
here it would silently bind to the host's copy.

llvm-objcopy cannot do this for WebAssembly (it edits only sections there), hence this script.
The object format is the one of the WebAssembly tool conventions (the "linking" section).

Usage: localize_symbols.py IN.o OUT.o [--export OLD=NEW]... [--keep NAME]...
                           [--isolate-from FILE...] [--nm PATH]"""

import argparse
import subprocess
import sys

# Symbol kinds and flags of the "linking" section's symbol table.
KIND_FUNCTION, KIND_DATA, KIND_GLOBAL, KIND_SECTION, KIND_TAG, KIND_TABLE = range(6)
FLAG_WEAK = 0x1
FLAG_LOCAL = 0x2
FLAG_UNDEFINED = 0x10
FLAG_EXPORTED = 0x20
FLAG_EXPLICIT_NAME = 0x40
# Subsections of the "linking" section.
SUB_COMDAT_INFO = 7
SUB_SYMBOL_TABLE = 8


class Fault(Exception):
    pass


def read_leb(data, pos):
    value = shift = 0
    while True:
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, pos


def leb(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def name_bytes(name):
    raw = name.encode()
    return leb(len(raw)) + raw


class Symbol:
    def __init__(self, kind, flags, name, index_fields):
        self.kind = kind
        self.flags = flags
        self.name = name  # None when the entry carries no name
        self.index_fields = index_fields  # the entry's other fields, as read

    @property
    def defined(self):
        return not self.flags & FLAG_UNDEFINED

    def encode(self):
        out = bytearray([self.kind]) + leb(self.flags)
        if self.kind == KIND_DATA:
            out += name_bytes(self.name)
            for v in self.index_fields:
                out += leb(v)
        elif self.kind == KIND_SECTION:
            out += leb(self.index_fields[0])
        else:
            out += leb(self.index_fields[0])
            if self.name is not None:
                out += name_bytes(self.name)
        return bytes(out)


def parse_symbols(payload):
    count, pos = read_leb(payload, 0)
    symbols = []
    for _ in range(count):
        kind = payload[pos]
        flags, pos = read_leb(payload, pos + 1)
        name = None
        fields = []
        if kind == KIND_DATA:
            length, pos = read_leb(payload, pos)
            name = payload[pos:pos + length].decode()
            pos += length
            if not flags & FLAG_UNDEFINED:
                for _ in range(3):  # segment, offset, size
                    v, pos = read_leb(payload, pos)
                    fields.append(v)
        elif kind == KIND_SECTION:
            v, pos = read_leb(payload, pos)
            fields.append(v)
        elif kind in (KIND_FUNCTION, KIND_GLOBAL, KIND_TAG, KIND_TABLE):
            v, pos = read_leb(payload, pos)
            fields.append(v)
            if not flags & FLAG_UNDEFINED or flags & FLAG_EXPLICIT_NAME:
                length, pos = read_leb(payload, pos)
                name = payload[pos:pos + length].decode()
                pos += length
        else:
            raise Fault(f"unknown symbol kind {kind}")
        symbols.append(Symbol(kind, flags, name, fields))
    if pos != len(payload):
        raise Fault("the symbol table has trailing bytes")
    return symbols


def sections(data):
    """(id, start of the section's header, start of its payload, end) for each section."""
    if data[:4] != b"\0asm" or data[4:8] != b"\x01\0\0\0":
        raise Fault("not a WebAssembly object")
    pos = 8
    while pos < len(data):
        start = pos
        sid = data[pos]
        size, body = read_leb(data, pos + 1)
        yield sid, start, body, body + size
        pos = body + size


def rewrite_linking(body, exports, keep):
    """The linking section's payload after its name -> the new payload."""
    version, pos = read_leb(body, 0)
    if version != 2:
        raise Fault(f"linking section version {version}, this script reads version 2")
    out = bytearray(leb(version))
    symbols = None
    while pos < len(body):
        sub = body[pos]
        length, start = read_leb(body, pos + 1)
        payload = body[start:start + length]
        pos = start + length
        if sub == SUB_COMDAT_INFO:
            continue
        if sub == SUB_SYMBOL_TABLE:
            symbols = parse_symbols(payload)
            renamed = set()
            for s in symbols:
                if not s.defined or s.kind == KIND_SECTION or s.name is None:
                    continue
                if s.name in exports:
                    renamed.add(s.name)
                    s.name = exports[s.name]
                    s.flags &= ~(FLAG_WEAK | FLAG_LOCAL)
                elif s.name not in keep:
                    s.flags = (s.flags & ~(FLAG_WEAK | FLAG_EXPORTED)) | FLAG_LOCAL
            missing = set(exports) - renamed
            if missing:
                raise Fault("the object defines no " + ", ".join(sorted(missing)))
            payload = leb(len(symbols)) + b"".join(s.encode() for s in symbols)
        out += bytes([sub]) + leb(len(payload)) + payload
    if symbols is None:
        raise Fault("the object has no symbol table (was it linked with -r?)")
    return bytes(out)


def localize(data, exports, keep):
    out = bytearray(data[:8])
    linking = False
    for sid, start, body, end in sections(data):
        if sid == 0:
            length, name_start = read_leb(data, body)
            name_end = name_start + length
            if data[name_start:name_end] == b"linking":
                content = data[body:name_end] + rewrite_linking(data[name_end:end], exports, keep)
                linking = True
                out += bytes([0]) + leb(len(content)) + content
                continue
        out += data[start:end]
    if not linking:
        raise Fault("no linking section")
    return bytes(out)


def nm_names(nm, options, files):
    """The symbol names llvm-nm lists for the files (an undefined function's name is its
    import's, which llvm-nm resolves)."""
    result = subprocess.run([nm, *options, "--format=just-symbols", *files], check=True, capture_output=True, text=True)
    return {line.strip() for line in result.stdout.splitlines() if line.strip() and not line.endswith(":")}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("input")
    ap.add_argument("output")
    ap.add_argument("--export", action="append", default=[], metavar="OLD=NEW")
    ap.add_argument("--keep", action="append", default=[], metavar="NAME")
    ap.add_argument("--isolate-from", nargs="*", default=[], metavar="FILE")
    ap.add_argument("--nm", default="llvm-nm")
    args = ap.parse_args()
    exports = dict(e.split("=", 1) for e in args.export)
    try:
        data = open(args.input, "rb").read()
        out = localize(data, exports, set(args.keep))
        if args.isolate_from:
            undefined = nm_names(args.nm, ["--undefined-only"], [args.input])
            clash = sorted(undefined & nm_names(args.nm, ["--defined-only", "--extern-only"], args.isolate_from))
            if clash:
                raise Fault("it leaves undefined what the host defines (a source missing from "
                            "the deliverable?): " + ", ".join(clash[:10]))
    except (Fault, IndexError, UnicodeDecodeError) as e:
        sys.exit(f"{args.input}: {e}")
    with open(args.output, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
