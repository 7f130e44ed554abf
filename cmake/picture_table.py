#!/usr/bin/python3
"""picture_table.py DIR OUTPUT.cpp

Turns the check scenes' expected pictures (DIR/<scene>.png: 8-bit RGB, as
quarble-offscreen --validate --record-checks writes them) into a C++ table,
so that the program carries its expectations with it. The file names are
the scene names.
"""
import os
import struct
import sys
import zlib

from generated_file import write_whole


def fail(message):
    sys.stderr.write("picture_table.py: %s\n" % message)
    sys.exit(1)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(data, width, height):
    """The rows of an 8-bit RGB PNG's inflated data, filters undone."""
    stride = width * 3
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = data[at]
        row = bytearray(data[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = row[i - 3] if i >= 3 else 0
            up = previous[i]
            upper_left = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(left, up, upper_left)) & 0xFF
            elif kind != 0:
                fail("unknown PNG filter %d" % kind)
        rows.append(bytes(row))
        previous = row
    return b"".join(rows)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG file" % path)
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if not header:
        fail("%s has no header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 2 or interlace != 0:
        fail("%s: expected 8-bit RGB without interlacing" % path)
    return width, height, unfilter(zlib.decompress(idat), width, height)


def identifier(name):
    return "kPicture_" + "".join(c if c.isalnum() else "_" for c in name)


def main():
    if len(sys.argv) != 3:
        fail("usage: picture_table.py DIR OUTPUT.cpp")
    folder, output = sys.argv[1], sys.argv[2]
    names = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".png"))
    out = ["// Made by cmake/picture_table.py from %s; do not edit." % os.path.basename(folder),
           '#include "validate/expected_pictures.h"', ""]
    entries = []
    for name in names:
        width, height, rgb = read_png(os.path.join(folder, name + ".png"))
        out.append("static const unsigned char %s[] = {" % identifier(name))
        for i in range(0, len(rgb), 24):
            out.append("    " + ",".join(str(b) for b in rgb[i:i + 24]) + ",")
        out.append("};")
        entries.append('    {"%s", %d, %d, %s},' % (name, width, height, identifier(name)))
    out.append("const ExpectedPicture kExpectedPictures[] = {")
    out.extend(entries or ["    {\"\", 0, 0, nullptr},"])
    out.append("};")
    out.append("const int kExpectedPictureCount = %d;" % len(entries))
    write_whole(output, "\n".join(out) + "\n")


main()
