#!/usr/bin/python3
"""picture-spread.py EXPECTED_DIR DRAWN_DIR...

How far the check scenes' pictures drawn by other GLs (folders written by
quarble-offscreen --validate --record-checks) lie from the expected ones
(res/check): per scene, the half-size pixels that differ at all and by more
than 8, 16, 32 and 48 of 255 in any channel, and the largest difference;
then the largest of each column over all scenes. The judge's tolerance is
set from these figures.
"""
import os
import subprocess
import sys

LEVELS = (0, 8, 16, 32, 48)


def pixels(path):
    """The picture's RGB bytes and size, through ImageMagick's convert."""
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    return int(size[0]), int(size[1]), data


def spread(expected, drawn):
    counts = [0] * len(LEVELS)
    largest = 0
    for i in range(0, len(expected), 3):
        d = max(abs(expected[i + c] - drawn[i + c]) for c in range(3))
        largest = max(largest, d)
        for k, level in enumerate(LEVELS):
            counts[k] += d > level
    return counts, largest


def main():
    if sys.argv[1:2] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    expected_dir = sys.argv[1]
    for drawn_dir in sys.argv[2:]:
        print(f"{drawn_dir} against {expected_dir}")
        print(f"{'scene':30} {'pixels':>6} " + " ".join(f"{'>' + str(v):>5}" for v in LEVELS)
              + "  largest")
        worst = [0] * len(LEVELS)
        worst_largest = 0
        for name in sorted(os.listdir(expected_dir)):
            if not name.endswith(".png") or not os.path.exists(os.path.join(drawn_dir, name)):
                continue
            w, h, a = pixels(os.path.join(expected_dir, name))
            _, _, b = pixels(os.path.join(drawn_dir, name))
            counts, largest = spread(a, b)
            worst = [max(x, y) for x, y in zip(worst, counts)]
            worst_largest = max(worst_largest, largest)
            print(f"{name[:-4]:30} {w * h:6} " + " ".join(f"{c:5}" for c in counts)
                  + f"  {largest:7}")
        print(f"{'largest of all':30} {'':6} " + " ".join(f"{c:5}" for c in worst)
              + f"  {worst_largest:7}")


main()
