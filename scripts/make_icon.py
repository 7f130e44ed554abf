#!/usr/bin/env python3
"""Draws res/quarble.ico: 32x32, 16 colours with a transparency mask.

Three black-outlined, highlighted spheres on a transparent background: blue
at the top, green at the lower left and red at the lower right, the lower two
overlapping the upper one.
"""
import struct
import sys

SIZE = 32
# The standard 16-colour palette (B, G, R order is applied when written).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, WHITE = 0, 15
# (centre x, centre y, radius, dark shade, bright shade), drawn back to front.
SPHERES = [
    (16.0, 10.0, 9.0, 4, 12),   # blue, top
    (10.0, 21.0, 9.0, 2, 10),   # green, lower left
    (22.0, 21.0, 9.0, 1, 9),    # red, lower right
]


def render():
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for cx, cy, r, dark, bright in SPHERES:
        for y in range(SIZE):
            for x in range(SIZE):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                d = (dx * dx + dy * dy) ** 0.5
                if d > r:
                    continue
                if d > r - 1.2:
                    pixels[y][x] = BLACK
                    continue
                hx, hy = dx + r * 0.35, dy + r * 0.35
                h = (hx * hx + hy * hy) ** 0.5
                if h < r * 0.22:
                    pixels[y][x] = WHITE
                elif h < r * 0.75:
                    pixels[y][x] = bright
                else:
                    pixels[y][x] = dark
    return pixels


def ico_bytes(pixels):
    rows_xor = []
    rows_and = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up rows
        row = pixels[y]
        xor = bytearray()
        for x in range(0, SIZE, 2):
            a = row[x] if row[x] is not None else 0
            b = row[x + 1] if row[x + 1] is not None else 0
            xor.append((a << 4) | b)
        mask = bytearray(4)
        for x in range(SIZE):
            if row[x] is None:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows_xor.append(bytes(xor))
        rows_and.append(bytes(mask))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(rows_xor) * 16 + len(rows_and) * 4, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + palette + b"".join(rows_xor) + b"".join(rows_and)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "res/quarble.ico"
    with open(out, "wb") as f:
        f.write(ico_bytes(render()))


if __name__ == "__main__":
    main()
