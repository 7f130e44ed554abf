#!/usr/bin/env python3
"""Draws res/quarble.ico: 32x32, 16 colours with a transparency mask.

Three black-outlined, highlighted spheres on a transparent background: blue
at the top, green at the lower left and red at the lower right, the lower two
overlapping the upper one. The pixels are drawn here; ImageMagick writes the
icon (a palette image with transparency becomes a 4-bit image and its mask).
"""
import subprocess
import sys

SIZE = 32
# The standard 16-colour palette, as (R, G, B).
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


def rgba_bytes(pixels):
    """The pixels row by row from the top, four bytes each; transparent ones all zero."""
    return bytes(v for row in pixels for p in row
                 for v in ((0, 0, 0, 0) if p is None else PALETTE[p] + (255,)))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "res/quarble.ico"
    subprocess.run(["convert", "-size", "%dx%d" % (SIZE, SIZE), "-depth", "8", "rgba:-",
                    "-type", "PaletteAlpha", "ico:" + out], input=rgba_bytes(render()), check=True)


if __name__ == "__main__":
    main()
