#!/usr/bin/python3
"""scripts/dev/make_icon.py: the icon it makes is the one the resource script
embeds, a 32 by 32 image of 16 colours whose mask leaves the corners
transparent, with the blue, green and red spheres where they belong."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
TOOL = os.path.join(ROOT, "scripts", "dev", "make_icon.py")
ICON = os.path.join(ROOT, "res", "quarble.ico")


def rgba(path):
    """The icon's pixels as ImageMagick reads them: rows from the top, RGBA."""
    data = subprocess.run(["convert", "ico:" + path, "-depth", "8", "rgba:-"],
                          capture_output=True, check=True, timeout=60).stdout
    return [struct.unpack_from("4B", data, 4 * i) for i in range(len(data) // 4)]


class MakeIcon(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handle, cls.made = tempfile.mkstemp(suffix=".ico")
        os.close(handle)
        subprocess.run([sys.executable, TOOL, cls.made], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        os.unlink(cls.made)

    def test_the_repository_holds_what_the_script_makes(self):
        with open(self.made, "rb") as made, open(ICON, "rb") as held:
            self.assertEqual(made.read(), held.read())

    def test_one_image_of_32_by_32_in_16_colours(self):
        with open(self.made, "rb") as f:
            data = f.read()
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        width, height, colours = struct.unpack_from("<BBB", data, 6)
        offset = struct.unpack_from("<I", data, 18)[0]
        bits = struct.unpack_from("<H", data, offset + 14)[0]
        self.assertEqual((reserved, kind, count, width, height, colours, bits),
                         (0, 1, 1, 32, 32, 16, 4))

    def test_picture(self):
        pixels = rgba(self.made)
        self.assertEqual(len(pixels), 32 * 32)
        at = lambda x, y: pixels[32 * y + x]
        for corner in ((0, 0), (31, 0), (0, 31), (31, 31)):
            self.assertEqual(at(*corner)[3], 0, corner)
        # Blue at the top, green lower left, red lower right: each dark on
        # its far side, bright towards the highlight, outlined in black.
        cases = (((21, 8), (0, 0, 128)), ((10, 10), (0, 0, 255)), ((11, 6), (255, 255, 255)),
                 ((8, 26), (0, 128, 0)), ((5, 20), (0, 255, 0)),
                 ((24, 26), (128, 0, 0)), ((20, 21), (255, 0, 0)), ((16, 1), (0, 0, 0)))
        for (x, y), colour in cases:
            self.assertEqual(at(x, y), colour + (255,), (x, y))


if __name__ == "__main__":
    unittest.main()
