#!/usr/bin/env python3
"""flip-byte.py IN OUT: copies a ZIP archive with one byte of its largest
entry's data inverted, the headers left whole, so only the data is damaged."""
import struct
import sys
import zipfile

data = bytearray(open(sys.argv[1], "rb").read())
entry = max(zipfile.ZipFile(sys.argv[1]).infolist(), key=lambda e: e.compress_size)
name_len, extra_len = struct.unpack_from("<HH", data, entry.header_offset + 26)
start = entry.header_offset + 30 + name_len + extra_len
# Past the 12-byte encryption header, in the middle of the compressed data.
data[start + 12 + (entry.compress_size - 12) // 2] ^= 0xFF
open(sys.argv[2], "wb").write(data)
