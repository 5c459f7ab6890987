#!/usr/bin/env python3
"""Writes a 32 x 32, 16-colour .ico from the character picture in
setup_icon.txt: make_icon.py SOURCE OUTPUT."""
import struct
import sys

SIZE = 32
# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
TRANSPARENT = "."


def read_picture(path):
    with open(path, encoding="ascii") as f:
        rows = [line.rstrip("\n") for line in f if not line.startswith("#")]
    rows = [r for r in rows if r]
    if len(rows) != SIZE or any(len(r) != SIZE for r in rows):
        sys.exit(f"{path}: the picture must be {SIZE} rows of {SIZE} characters")
    for y, row in enumerate(rows):
        for ch in row:
            if ch != TRANSPARENT and ch.upper() not in "0123456789ABCDEF":
                sys.exit(f"{path}: row {y + 1}: unknown colour {ch!r}")
    return rows


def image_bytes(rows):
    """The icon image: header, palette, colour bits and mask, bottom row first."""
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        for x in range(0, SIZE, 2):
            pair = [0 if ch == TRANSPARENT else int(ch, 16) for ch in row[x:x + 2]]
            colour.append(pair[0] << 4 | pair[1])
        bits = 0
        for ch in row:
            bits = bits << 1 | (ch == TRANSPARENT)
        mask += bits.to_bytes(SIZE // 8, "big")
    # The height counts colour bits and mask together.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         len(colour) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colour) + bytes(mask)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icon.py SOURCE OUTPUT")
    image = image_bytes(read_picture(sys.argv[1]))
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    with open(sys.argv[2], "wb") as f:
        f.write(directory + entry + image)


if __name__ == "__main__":
    main()
