#!/usr/bin/env python3
"""Checks the shipped 32-bit programs without running them, so that a break in
the product's own build shows even where only the 64-bit build can be run.

  check_pe.py engine DelZip179.dll OBJDUMP
      a 32-bit x86 library whose exports are exactly the engine's functions,
      under their plain names, each returning as __stdcall does (the callee
      pops its arguments: `ret $N` with N the size of its parameters)
  check_pe.py setup Setup.exe DelZip179.dll Setup.manifest
      a 32-bit x86 GUI program that carries the engine byte for byte, its
      manifest and its icon
"""
import re
import struct
import zlib
import subprocess
import sys

I386 = 0x14C
RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_MANIFEST = 3, 10, 14, 24
# Parameter bytes of each export: DZExecParams* for the two Exec calls.
ENGINE_EXPORTS = {"DZ_UnzExec": 4, "DZ_ZipExec": 4, "DZ_Version": 0,
                  "DZ_PrivVersion": 0, "DZ_Abort": 0, "DZ_Path": 0}


class PE:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError(f"{path}: not a PE file")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE signature")
        self.machine, nsect, _, _, _, opt_size, self.characteristics = \
            struct.unpack_from("<HHIIIHH", d, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", d, opt)[0]
        self.subsystem = struct.unpack_from("<H", d, opt + 68)[0]
        dirs = opt + (96 if self.magic == 0x10B else 112)
        self.dirs = [struct.unpack_from("<II", d, dirs + 8 * i) for i in range(16)]
        self.sections = []
        for i in range(nsect):
            s = opt + opt_size + 40 * i
            vsize, va, rsize, raw = struct.unpack_from("<IIII", d, s + 8)
            self.sections.append((va, max(vsize, rsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} is in no section")

    def cstr(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b"\0", o)].decode("ascii")

    def exports(self):
        """{name: rva} of the export directory."""
        rva, size = self.dirs[0]
        if not size:
            return {}
        e = self.offset(rva)
        n_funcs, n_names, funcs, names, ords = struct.unpack_from("<IIIII", self.data, e + 20)
        result = {}
        for i in range(n_names):
            name = self.cstr(struct.unpack_from("<I", self.data, self.offset(names) + 4 * i)[0])
            ordinal = struct.unpack_from("<H", self.data, self.offset(ords) + 2 * i)[0]
            result[name] = struct.unpack_from("<I", self.data, self.offset(funcs) + 4 * ordinal)[0]
        return result

    def resources(self):
        """{(type, name): bytes}; names are ints or upper-case strings, the
        first language of each is taken."""
        rva, size = self.dirs[2]
        if not size:
            return {}
        base = self.offset(rva)

        def entries(o):
            named, ids = struct.unpack_from("<HH", self.data, o + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, o + 16 + 8 * i)
                if name & 0x80000000:
                    s = base + (name & 0x7FFFFFFF)
                    n = struct.unpack_from("<H", self.data, s)[0]
                    name = self.data[s + 2:s + 2 + 2 * n].decode("utf-16-le").upper()
                yield name, target

        result = {}
        for rtype, t in entries(base):
            for name, n in entries(base + (t & 0x7FFFFFFF)):
                _, leaf = next(entries(base + (n & 0x7FFFFFFF)))
                data_rva, data_size = struct.unpack_from("<II", self.data, base + leaf)
                o = self.offset(data_rva)
                result[(rtype, name)] = self.data[o:o + data_size]
        return result


def fail(message):
    print(f"check_pe: {message}", file=sys.stderr)
    sys.exit(1)


def first_ret(objdump, path, rva, image_base):
    """The first return instruction of the code at rva, as objdump reads it."""
    start = image_base + rva
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn",
                          f"--start-address={start:#x}", f"--stop-address={start + 4096:#x}", path],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        m = re.match(r"\s*[0-9a-f]+:\s+(ret[lw]?)\s*(\$0x[0-9a-f]+)?", line)
        if m:
            return int(m.group(2)[1:], 16) if m.group(2) else 0
    return None


def check_engine(path, objdump):
    pe = PE(path)
    if pe.machine != I386 or pe.magic != 0x10B:
        fail(f"{path} is not a 32-bit x86 library (machine {pe.machine:#x})")
    if not pe.characteristics & 0x2000:
        fail(f"{path} is not a DLL")
    exports = pe.exports()
    if set(exports) != set(ENGINE_EXPORTS):
        fail(f"{path} exports {sorted(exports)}, expected {sorted(ENGINE_EXPORTS)}")
    image_base = struct.unpack_from("<I", pe.data, struct.unpack_from("<I", pe.data, 0x3C)[0] + 52)[0]
    for name, arg_bytes in ENGINE_EXPORTS.items():
        popped = first_ret(objdump, path, exports[name], image_base)
        if popped != arg_bytes:
            fail(f"{path}: {name} returns with `ret {popped}`, "
                 f"__stdcall with {arg_bytes} bytes of parameters pops {arg_bytes}")
    print(f"check_pe: {path}: 32-bit, exports {', '.join(sorted(exports))} by plain name, __stdcall")


def check_setup(path, engine, manifest):
    pe = PE(path)
    if pe.machine != I386 or pe.magic != 0x10B:
        fail(f"{path} is not a 32-bit x86 program (machine {pe.machine:#x})")
    if pe.subsystem != 2:
        fail(f"{path} is not a Windows GUI program (subsystem {pe.subsystem})")
    res = pe.resources()
    packed = res.get((RT_RCDATA, "ENGINE_PAYLOAD")) or b""
    try:  # packed as platform/base/packed_bytes.h says
        payload = zlib.decompress(packed[4:])
    except zlib.error:
        payload = None
    if payload is None or len(packed) < 4 or struct.unpack_from("<I", packed)[0] != len(payload):
        fail(f"{path} carries no packed engine")
    if payload != open(engine, "rb").read():
        fail(f"{path} does not carry {engine} byte for byte")
    if res.get((RT_MANIFEST, 1)) != open(manifest, "rb").read():
        fail(f"{path} does not carry the manifest {manifest} as resource 1")
    group = res.get((RT_GROUP_ICON, "MAINICON"))
    if not group:
        fail(f"{path} has no icon MAINICON")
    count = struct.unpack_from("<H", group, 4)[0]
    ids = [struct.unpack_from("<H", group, 6 + 14 * i + 12)[0] for i in range(count)]
    if not ids or any((RT_ICON, i) not in res for i in ids):
        fail(f"{path}: the icon MAINICON lacks its images")
    print(f"check_pe: {path}: 32-bit GUI program carrying the engine, its manifest and {count} icon image(s)")


if __name__ == "__main__":
    try:
        if len(sys.argv) == 4 and sys.argv[1] == "engine":
            check_engine(sys.argv[2], sys.argv[3])
        elif len(sys.argv) == 5 and sys.argv[1] == "setup":
            check_setup(*sys.argv[2:])
        else:
            fail(__doc__)
    except (OSError, ValueError, struct.error) as e:
        fail(str(e))
