#!/usr/bin/env python3
# make_ico.py OUT.ico PNG...: one Windows icon file holding the PNG pictures
# as they are (square, at most 256 pixels), largest last.
import struct
import sys


def size_of(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("make_ico: not a PNG picture")
    width, height = struct.unpack(">II", png[16:24])
    if width != height or width > 256:
        sys.exit(f"make_ico: {width} x {height} is no icon size")
    return width


pictures = sorted((open(path, "rb").read() for path in sys.argv[2:]), key=size_of)
header = struct.pack("<HHH", 0, 1, len(pictures))
offset = len(header) + 16 * len(pictures)
entries = b""
for png in pictures:
    size = size_of(png) % 256  # 0 stands for 256
    entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
with open(sys.argv[1], "wb") as out:
    out.write(header + entries + b"".join(pictures))
