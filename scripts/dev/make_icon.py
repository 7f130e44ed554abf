#!/usr/bin/python3
"""make_icon.py [OUT.ico | --png [FOLDER]]

Draws res/quarble.ico: 32x32, 16 colours with a transparency mask, and
with --png the same picture as PNG files of the desktop's icon sizes
(res/icons/quarble-SIZE.png), their edges smoothed.

Three black-outlined, highlighted spheres on a transparent background: blue
at the top, green at the lower left and red at the lower right, the lower two
overlapping the upper one.
"""
import os
import subprocess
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


def colour_at(px, py):
    """The palette index at (px, py) of the 32-unit picture, or None."""
    colour = None
    for cx, cy, r, dark, bright in SPHERES:
        dx, dy = px - cx, py - cy
        d = (dx * dx + dy * dy) ** 0.5
        if d > r:
            continue
        if d > r - 1.2:
            colour = BLACK
            continue
        hx, hy = dx + r * 0.35, dy + r * 0.35
        h = (hx * hx + hy * hy) ** 0.5
        if h < r * 0.22:
            colour = WHITE
        elif h < r * 0.75:
            colour = bright
        else:
            colour = dark
    return colour


def render():
    return [[colour_at(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]


def render_rgba(size, samples=4):
    """size x size RGBA rows, each pixel the average of samples^2 points."""
    scale = SIZE / size
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((x + (sx + 0.5) / samples) * scale,
                                  (y + (sy + 0.5) / samples) * scale)
                    if c is not None:
                        pr, pg, pb = PALETTE[c]
                        r, g, b, a = r + pr, g + pg, b + pb, a + 1
            n = samples * samples
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // n))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_image(rgba, size, target, *options):
    """Has ImageMagick write size x size RGBA bytes as target ("png:..." or "ico:...")."""
    subprocess.run(["convert", "-size", "%dx%d" % (size, size), "-depth", "8", "rgba:-",
                    *options, target], input=rgba, check=True)


PNG_SIZES = (16, 32, 48, 64, 128, 256)


def rgba_bytes(pixels):
    """The pixels row by row from the top, four bytes each; transparent ones all zero."""
    return bytes(v for row in pixels for p in row
                 for v in ((0, 0, 0, 0) if p is None else PALETTE[p] + (255,)))


def main():
    if sys.argv[1:2] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return
    if len(sys.argv) > 1 and sys.argv[1] == "--png":
        folder = sys.argv[2] if len(sys.argv) > 2 else "res/icons"
        os.makedirs(folder, exist_ok=True)
        for size in PNG_SIZES:
            write_image(b"".join(render_rgba(size)), size,
                        "png:" + os.path.join(folder, "quarble-%d.png" % size))
        return
    out = sys.argv[1] if len(sys.argv) > 1 else "res/quarble.ico"
    # A palette image with transparency becomes a 4-bit image and its mask.
    write_image(rgba_bytes(render()), SIZE, "ico:" + out, "-type", "PaletteAlpha")


if __name__ == "__main__":
    main()
