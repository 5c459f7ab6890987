#!/usr/bin/env python3
"""lnk-info.py FILE: prints the target, working folder and description of a
shell link file, read after Microsoft's published link format."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
if data[:4] != b"\x4c\x00\x00\x00":
    sys.exit(f"{sys.argv[1]}: not a shell link")
flags, = struct.unpack_from("<I", data, 20)
show, = struct.unpack_from("<I", data, 60)
at = 76
if flags & 0x01:  # HasLinkTargetIDList
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & 0x02:  # HasLinkInfo
    size, header, info_flags, _, base_off = struct.unpack_from("<IIIII", data, at)
    if info_flags & 0x01:
        end = data.index(b"\0", at + base_off)
        target = data[at + base_off:end].decode("mbcs" if sys.platform == "win32" else "cp1252")
    at += size
unicode = bool(flags & 0x80)
strings = {}
for bit, name in ((0x04, "description"), (0x08, "relative path"),
                  (0x10, "working folder"), (0x20, "arguments"), (0x40, "icon")):
    if flags & bit:
        count, = struct.unpack_from("<H", data, at)
        at += 2
        width = 2 if unicode else 1
        raw = data[at:at + count * width]
        at += count * width
        strings[name] = (raw.decode("utf-16-le") if unicode else raw.decode("cp1252")).rstrip("\0")
print(f"target:         {target}")
print(f"working folder: {strings.get('working folder', '')}")
print(f"description:    {strings.get('description', '')}")
print(f"show command:   {show}")
