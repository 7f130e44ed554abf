#!/usr/bin/python3
"""font_table.py FONT.pcf[.gz] OUTPUT.inc

Turns an X bitmap font (PCF, as Debian's xfonts-base ships it) into a C++
table of glBitmap glyphs for characters 0-255, so that a program with no X
server draws the same glyphs the X server would hand glXUseXFont.

Each glyph: width and height in pixels, the origin glBitmap takes (left
bearing negated, descent), the advance, and its rows bottom row first, one
byte per 8 pixels, most significant bit leftmost, no padding.
"""
import gzip
import struct
import sys

from generated_file import write_whole

PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_COMPRESSED_METRICS = 0x100
PCF_BYTE_MASK = 1 << 2   # set: integers most significant byte first
PCF_BIT_MASK = 1 << 3    # set: bits most significant first


def fail(message):
    sys.stderr.write("font_table.py: %s\n" % message)
    sys.exit(1)


def read_tables(data):
    if data[:4] != b"\x01fcp":
        fail("not a PCF font")
    (count,) = struct.unpack_from("<i", data, 4)
    tables = {}
    for i in range(count):
        kind, fmt, size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
        tables[kind] = (fmt, offset)
    return tables


def table_start(data, tables, kind):
    if kind not in tables:
        fail("the font has no table %d" % kind)
    _, offset = tables[kind]
    (fmt,) = struct.unpack_from("<i", data, offset)
    order = ">" if fmt & PCF_BYTE_MASK else "<"
    return fmt, order, offset + 4


def read_metrics(data, tables):
    fmt, order, at = table_start(data, tables, PCF_METRICS)
    metrics = []
    if fmt & PCF_COMPRESSED_METRICS:
        (count,) = struct.unpack_from(order + "h", data, at)
        at += 2
        for i in range(count):
            values = struct.unpack_from("5B", data, at + 5 * i)
            metrics.append(tuple(v - 0x80 for v in values))
    else:
        (count,) = struct.unpack_from(order + "i", data, at)
        at += 4
        for i in range(count):
            values = struct.unpack_from(order + "5h", data, at + 12 * i)
            metrics.append(values)
    # (left bearing, right bearing, advance, ascent, descent)
    return metrics


def read_bitmaps(data, tables, metrics):
    fmt, order, at = table_start(data, tables, PCF_BITMAPS)
    (count,) = struct.unpack_from(order + "i", data, at)
    offsets = struct.unpack_from(order + "%di" % count, data, at + 4)
    base = at + 4 + 4 * count + 16
    pad = 1 << (fmt & 3)
    msb_bits = bool(fmt & PCF_BIT_MASK)
    unit = 1 << ((fmt >> 4) & 3)
    glyphs = []
    for index, (left, right, advance, ascent, descent) in enumerate(metrics):
        width = right - left
        height = ascent + descent
        stride = ((width + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for row in range(height):
            raw = bytearray(data[base + offsets[index] + row * stride:
                                 base + offsets[index] + (row + 1) * stride])
            # Units stored least significant byte first are reversed in place.
            if order == "<" and unit > 1:
                for u in range(0, len(raw), unit):
                    raw[u:u + unit] = raw[u:u + unit][::-1]
            if not msb_bits:
                raw = bytearray(int("{:08b}".format(b)[::-1], 2) for b in raw)
            rows.append(bytes(raw[:(width + 7) // 8]))
        glyphs.append((width, height, -left, descent, advance, rows))
    return glyphs


def read_encoding(data, tables):
    fmt, order, at = table_start(data, tables, PCF_BDF_ENCODINGS)
    min2, max2, min1, max1, default = struct.unpack_from(order + "5h", data, at)
    columns = max2 - min2 + 1
    count = columns * (max1 - min1 + 1)
    indices = struct.unpack_from(order + "%dH" % count, data, at + 10)
    codes = {}
    for code in range(256):
        if min1 != 0 or not (min2 <= code <= max2):
            continue
        index = indices[code - min2]
        if index != 0xFFFF:
            codes[code] = index
    return codes


def main():
    if len(sys.argv) != 3:
        fail("usage: font_table.py FONT.pcf[.gz] OUTPUT.inc")
    path, output = sys.argv[1], sys.argv[2]
    opener = gzip.open if path.endswith(".gz") else open
    try:
        with opener(path, "rb") as f:
            data = f.read()
    except OSError as error:
        fail("cannot read %s: %s" % (path, error))
    tables = read_tables(data)
    metrics = read_metrics(data, tables)
    glyphs = read_bitmaps(data, tables, metrics)
    codes = read_encoding(data, tables)
    lines = ["// Made from %s by cmake/font_table.py; do not edit." % path.split("/")[-1],
             "// Rows bottom first, 8 pixels a byte, leftmost pixel in the top bit."]
    bits = []
    entries = []
    for code in range(256):
        if code not in codes:
            entries.append("    {0, 0, 0, 0, 0, 0},  // %d: none" % code)
            continue
        width, height, xorig, yorig, advance, rows = glyphs[codes[code]]
        offset = len(bits)
        for row in reversed(rows):
            bits.extend(row)
        entries.append("    {%d, %d, %d, %d, %d, %d},  // %d" %
                       (width, height, xorig, yorig, advance, offset, code))
    lines.append("static const unsigned char kFontBits[%d] = {" % max(1, len(bits)))
    for i in range(0, len(bits), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in bits[i:i + 16]) + ",")
    if not bits:
        lines.append("    0,")
    lines.append("};")
    lines.append("static const FontGlyph kFontGlyphs[256] = {")
    lines.extend(entries)
    lines.append("};")
    write_whole(output, "\n".join(lines) + "\n")


main()
