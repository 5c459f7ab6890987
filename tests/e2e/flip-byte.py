#!/usr/bin/env python3
"""flip-byte.py IN OUT: copies a ZIP archive with its largest entry's data
damaged, the headers left whole.

The entries are encrypted, and the encryption header is random on every
pack, so a byte inverted in the middle of the data turns the rest into
different noise each time, and the engine's complaint with it. The first
byte after the encryption header deciphers with the same key byte whatever
came before it, so one bit flipped there is flipped in the plain data too:
bit 1 turns the leading Deflate block type "dynamic" (10), which zlib
writes for any entry of some size, into the reserved 11, and the engine
always rejects the data at its first block."""
import struct
import sys
import zipfile

data = bytearray(open(sys.argv[1], "rb").read())
entry = max(zipfile.ZipFile(sys.argv[1]).infolist(), key=lambda e: e.compress_size)
name_len, extra_len = struct.unpack_from("<HH", data, entry.header_offset + 26)
start = entry.header_offset + 30 + name_len + extra_len
data[start + 12] ^= 0x02
open(sys.argv[2], "wb").write(data)
