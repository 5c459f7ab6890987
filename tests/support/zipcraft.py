#!/usr/bin/env python3
"""The ZIP archives the tests make by hand from good ones: the record
arithmetic they share, and one command per fixture.

  zipcraft.py flip-byte IN OUT
      IN with its largest entry's data damaged, the headers left whole.
  zipcraft.py zip-bomb IN OUT [COPIES]
      IN with COPIES (default 63) more central records that all point at its
      largest entry's local header and data, the layout that lets a few
      kilobytes unpack into gigabytes.
  zipcraft.py graft-signature SIGNED OTHER OUT
      OTHER, an archive of other content, carrying SIGNED's signature
      comment: an archive swapped on the way by someone who kept the
      publisher's signature. Sound in every other respect, so only the
      signature check can stop it.
  zipcraft.py random-file PATH BYTES
      a file of incompressible bytes, so its entry takes a while to unpack.

signed-archives.py imports the arithmetic for its table of changed archives."""
import os
import struct
import sys
import zipfile

END_RECORD = 22  # the end record's size without its comment
SIGNATURE_COMMENT = 160  # the size of the comment that `setuptool sign` writes


def largest_entry(path):
    """The entry with the most stored bytes."""
    return max(zipfile.ZipFile(path).infolist(), key=lambda e: e.compress_size)


def data_start(data, entry):
    """Where the entry's stored data begins, after its local header."""
    name_len, extra_len = struct.unpack_from("<HH", data, entry.header_offset + 26)
    return entry.header_offset + 30 + name_len + extra_len


def end_record(data):
    """The offset of the end record, checked against its comment length."""
    end = data.rindex(b"PK\x05\x06")
    comment_len, = struct.unpack_from("<H", data, end + 20)
    assert end + END_RECORD + comment_len == len(data), "end record not at the end"
    return end


def with_comment(data, comment):
    """The archive with its comment replaced by `comment`."""
    end = end_record(data)
    return data[:end + 20] + struct.pack("<H", len(comment)) + comment


def flip_byte(source, target):
    # The entries are encrypted, and the encryption header is random on every
    # pack, so a byte inverted in the middle of the data turns the rest into
    # different noise each time, and the engine's complaint with it. The
    # first byte after the encryption header deciphers with the same key byte
    # whatever came before it, so one bit flipped there is flipped in the
    # plain data too: bit 1 turns the leading Deflate block type "dynamic"
    # (10), which zlib writes for any entry of some size, into the reserved
    # 11, and the engine always rejects the data at its first block.
    data = bytearray(open(source, "rb").read())
    data[data_start(data, largest_entry(source)) + 12] ^= 0x02
    open(target, "wb").write(data)


def zip_bomb(source, target, copies=63):
    data = open(source, "rb").read()
    entry = largest_entry(source)
    end = data.rindex(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    central = data[offset:offset + size]
    at = 0
    while True:
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", central, at + 28)
        length = 46 + name_len + extra_len + comment_len
        if struct.unpack_from("<I", central, at + 42)[0] == entry.header_offset:
            record = central[at:at + length]
            break
        at += length
    record_end = bytearray(data[end:])
    struct.pack_into("<HHI", record_end, 8, count + copies, count + copies,
                     size + copies * len(record))
    open(target, "wb").write(data[:offset + size] + record * copies + bytes(record_end))


def graft_signature(signed_path, other_path, target):
    signed = open(signed_path, "rb").read()
    other = open(other_path, "rb").read()
    # OTHER is fresh from setuptool pack: its end record is its last 22 bytes.
    assert other[-END_RECORD:-18] == b"PK\x05\x06" and other[-2:] == b"\0\0"
    open(target, "wb").write(with_comment(other, signed[-SIGNATURE_COMMENT:]))


def random_file(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        remaining = size
        while remaining:
            chunk = min(remaining, 1 << 20)
            out.write(os.urandom(chunk))
            remaining -= chunk


def main(argv):
    commands = {
        "flip-byte": (lambda a, b: flip_byte(a, b), 2, 2),
        "zip-bomb": (lambda a, b, n="63": zip_bomb(a, b, int(n)), 2, 3),
        "graft-signature": (lambda a, b, c: graft_signature(a, b, c), 3, 3),
        "random-file": (lambda a, n: random_file(a, int(n)), 2, 2),
    }
    if not argv or argv[0] not in commands:
        sys.exit(__doc__)
    run, least, most = commands[argv[0]]
    if not least <= len(argv) - 1 <= most:
        sys.exit(__doc__)
    run(*argv[1:])


if __name__ == "__main__":
    main(sys.argv[1:])
